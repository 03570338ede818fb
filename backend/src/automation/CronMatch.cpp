#include "automation/CronMatch.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <iterator>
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

// Decimal numerals only, within minimum and maximum.
bool isNumberWithin(const std::string& text, long minimum, long maximum)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long v = std::strtol(text.c_str(), nullptr, 10);
    return v >= minimum && v <= maximum;
}

bool isWellFormedItem(const std::string& item, long minimum, long maximum)
{
    std::string base = item;
    const std::size_t slash = item.find('/');
    if (slash != std::string::npos) {
        base = item.substr(0, slash);
        if (!isNumberWithin(item.substr(slash + 1), 1, 99999999))
            return false;
    }
    if (base == "*")
        return true;
    const std::size_t dash = base.find('-');
    if (dash == std::string::npos)
        return isNumberWithin(base, minimum, maximum);
    const std::string low = base.substr(0, dash), high = base.substr(dash + 1);
    return isNumberWithin(low, minimum, maximum) && isNumberWithin(high, minimum, maximum) &&
           std::strtol(low.c_str(), nullptr, 10) <= std::strtol(high.c_str(), nullptr, 10);
}

bool isWellFormedField(const std::string& field, long minimum, long maximum)
{
    std::size_t start = 0;
    while (start <= field.size()) {
        std::size_t comma = field.find(',', start);
        if (comma == std::string::npos)
            comma = field.size();
        if (!isWellFormedItem(field.substr(start, comma - start), minimum, maximum))
            return false;
        start = comma + 1;
    }
    return true;
}

} // namespace

std::string cronProblem(const std::string& cron)
{
    std::istringstream in(cron);
    std::vector<std::string> fields;
    for (std::string f; in >> f && fields.size() < 7;)
        fields.push_back(f);
    if (fields.size() != 5 && fields.size() != 6)
        return "must have 5 or 6 fields";
    struct Range {
        long minimum, maximum;
        const char* name;
    };
    static const Range kSeconds{0, 59, "second"};
    static const Range kFiveFields[] = {
        {0, 59, "minute"}, {0, 23, "hour"}, {1, 31, "day of month"}, {1, 12, "month"}, {0, 6, "day of week"}};
    std::vector<Range> ranges;
    if (fields.size() == 6)
        ranges.push_back(kSeconds);
    ranges.insert(ranges.end(), std::begin(kFiveFields), std::end(kFiveFields));
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!isWellFormedField(fields[i], ranges[i].minimum, ranges[i].maximum))
            return std::string("has a malformed ") + ranges[i].name + " field \"" + fields[i] +
                   "\" (expected *, n or a-b, each with an optional /step, numbers " +
                   std::to_string(ranges[i].minimum) + " to " + std::to_string(ranges[i].maximum) + ")";
    return {};
}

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
