#include "automation/CronNext.h"

#include "automation/CronMatch.h"

#include <ctime>

namespace tvq {

namespace {

constexpr int64_t kSearchSeconds = 30LL * 366 * 24 * 3600;

struct Fields {
    std::string second; // empty for five fields: second 0 only
    std::string minute, hour, monthDay, month, weekDay;
};

bool readFields(const std::string& cron, Fields& out) {
    const std::vector<std::string> f = cronFields(cron, 7);
    if (f.size() != 5 && f.size() != 6)
        return false;
    std::size_t i = 0;
    if (f.size() == 6)
        out.second = f[i++];
    out.minute = f[i];
    out.hour = f[i + 1];
    out.monthDay = f[i + 2];
    out.month = f[i + 3];
    out.weekDay = f[i + 4];
    return true;
}

bool dayMatches(const Fields& f, const std::tm& local) {
    return cronFieldMatches(f.monthDay, local.tm_mday, 1, 31) && cronFieldMatches(f.month, local.tm_mon + 1, 1, 12) &&
           cronFieldMatches(f.weekDay, local.tm_wday, 0, 6);
}

// The first second of the next local day; mktime resolves a midnight that daylight saving skips.
int64_t nextLocalDay(const std::tm& local, int64_t now) {
    std::tm next = local;
    next.tm_mday += 1;
    next.tm_hour = next.tm_min = next.tm_sec = 0;
    next.tm_isdst = -1;
    const int64_t t = static_cast<int64_t>(std::mktime(&next));
    return t > now ? t : now + 3600;
}

} // namespace

bool repeatsLocalTime(int64_t earlier, int64_t later) {
    if (earlier <= 0 || later - earlier > 3 * 3600)
        return false;
    const std::time_t ta = static_cast<std::time_t>(earlier), tb = static_cast<std::time_t>(later);
    std::tm la{}, lb{};
    if (!localtime_r(&ta, &la) || !localtime_r(&tb, &lb))
        return false;
    return la.tm_year == lb.tm_year && la.tm_yday == lb.tm_yday && la.tm_hour == lb.tm_hour &&
           la.tm_min == lb.tm_min && la.tm_sec == lb.tm_sec;
}

// Walks forward in local time, a day, an hour or a minute at a time where the field of that
// size does not match, and a second at a time within a matching minute; each candidate is
// confirmed by the scheduler's own matcher.
std::vector<int64_t> cronNextFirings(const std::string& cron, int64_t after, std::size_t count) {
    std::vector<int64_t> out;
    Fields f;
    if (count == 0 || !readFields(cron, f) || !cronProblem(cron).empty())
        return out;
    int64_t last = 0;
    const int64_t end = after + kSearchSeconds;
    for (int64_t t = after + 1; t < end && out.size() < count;) {
        const std::time_t now = static_cast<std::time_t>(t);
        std::tm local{};
        if (!localtime_r(&now, &local))
            break;
        if (!dayMatches(f, local)) {
            t = nextLocalDay(local, t);
        } else if (!cronFieldMatches(f.hour, local.tm_hour, 0, 23)) {
            t += 3600 - local.tm_min * 60 - local.tm_sec;
        } else if (!cronFieldMatches(f.minute, local.tm_min, 0, 59)) {
            t += 60 - local.tm_sec;
        } else if (f.second.empty() ? local.tm_sec != 0 : !cronFieldMatches(f.second, local.tm_sec, 0, 59)) {
            t += f.second.empty() ? 60 - local.tm_sec : 1;
        } else {
            if (cronMatches(cron, t) && !repeatsLocalTime(last, t)) {
                out.push_back(t);
                last = t;
            }
            ++t;
        }
    }
    return out;
}

} // namespace tvq
