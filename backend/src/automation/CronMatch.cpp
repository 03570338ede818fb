#include "automation/CronMatch.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <vector>

namespace tvq {

namespace {

// Leading white space and one sign allowed, trailing text ignored, 32-bit range only.
bool readNumber(const std::string& text, long& out)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<long>(v);
    return true;
}

} // namespace

bool cronFieldMatches(const std::string& field, int value, int minimum, int maximum)
{
    if (field.empty())
        return false;
    std::size_t start = 0;
    while (start <= field.size()) {
        std::size_t comma = field.find(',', start);
        if (comma == std::string::npos)
            comma = field.size();
        const std::string item = field.substr(start, comma - start);
        start = comma + 1;
        if (item.empty())
            continue;

        std::string base = item;
        long step = 1;
        const std::size_t slash = item.find('/');
        if (slash != std::string::npos) {
            base = item.substr(0, slash);
            if (!readNumber(item.substr(slash + 1), step) || step < 1)
                return false;
        }
        long low = minimum, high = maximum;
        if (base != "*" && !base.empty()) {
            const std::size_t dash = base.find('-');
            if (dash != std::string::npos) {
                if (!readNumber(base.substr(0, dash), low) || !readNumber(base.substr(dash + 1), high))
                    continue;
            } else {
                if (!readNumber(base, low))
                    continue;
                high = low;
            }
            if (low < minimum)
                low = minimum;
            if (high > maximum)
                high = maximum;
        }
        if (value >= low && value <= high && (value - low) % step == 0)
            return true;
    }
    return false;
}

bool cronMatches(const std::string& cron, int64_t unixSeconds)
{
    std::istringstream in(cron);
    std::vector<std::string> fields;
    for (std::string f; in >> f;)
        fields.push_back(f);
    if (fields.size() != 5 && fields.size() != 6)
        return false;

    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return false;

    std::size_t i = 0;
    if (fields.size() == 6) {
        if (!cronFieldMatches(fields[i++], local.tm_sec, 0, 59))
            return false;
    } else if (local.tm_sec != 0) {
        return false;
    }
    return cronFieldMatches(fields[i], local.tm_min, 0, 59) && cronFieldMatches(fields[i + 1], local.tm_hour, 0, 23) &&
           cronFieldMatches(fields[i + 2], local.tm_mday, 1, 31) &&
           cronFieldMatches(fields[i + 3], local.tm_mon + 1, 1, 12) &&
           cronFieldMatches(fields[i + 4], local.tm_wday, 0, 6);
}

} // namespace tvq
