/*
 * Tells whether a cron text matches a given second of local time and, for a text that can never
 * match, says why. Both answers split the text with cronFields and judge each field with
 * cronFieldMatches, so what cronProblem accepts is what cronMatches can fire on. cronProblem tries
 * every value of each field's range and then looks for a date that fits the three day fields
 * together. Nothing is kept between calls: the text is parsed afresh each time.
 */
#include "automation/CronMatch.h"

#include "core/InputChecks.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <vector>

namespace tvq {

namespace {

// Leading white space and one sign allowed, trailing text ignored, 32-bit range only.
bool readNumber(const std::string& text, long& out)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    const long long v = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<long>(v);
    return true;
}

struct FieldRange {
    int minimum, maximum;
    const char* name; // with its article, as a message says it
};
constexpr FieldRange kSecond{0, 59, "a second"};
constexpr FieldRange kMinute{0, 59, "a minute"};
constexpr FieldRange kHour{0, 23, "an hour"};
constexpr FieldRange kDayOfMonth{1, 31, "a day of month"};
constexpr FieldRange kMonth{1, 12, "a month"};
constexpr FieldRange kDayOfWeek{0, 6, "a day of week"};

// The values of the field's range that the matcher accepts, indexed by value.
std::array<bool, 60> matchingValues(const std::string& field, const FieldRange& range)
{
    // Sixty slots hold the widest range, 0 to 59; slots outside the field's own range stay false,
    // such as 0 for a day of month.
    std::array<bool, 60> out{};
    for (int v = range.minimum; v <= range.maximum; ++v)
        out[static_cast<std::size_t>(v)] = cronFieldMatches(field, v, range.minimum, range.maximum);
    return out;
}

bool anyMatch(const std::array<bool, 60>& values)
{
    return std::find(values.begin(), values.end(), true) != values.end();
}

// Whether some calendar day has a matching day of month, month and day of week. One 28-year
// cycle (2001 to 2028) puts every date, 29 February included, on every day of the week.
bool someDayMatches(const std::array<bool, 60>& monthDays, const std::array<bool, 60>& months,
                    const std::array<bool, 60>& weekdays)
{
    using namespace std::chrono;
    const sys_days first = year{2001} / January / 1;
    const sys_days last = year{2028} / December / 31;
    for (sys_days d = first; d <= last; d += days{1}) {
        const year_month_day date{d};
        // All three must hold for the same date. c_encoding counts from Sunday as 0, as tm_wday
        // does in cronMatches.
        if (monthDays[static_cast<unsigned>(date.day())] && months[static_cast<unsigned>(date.month())] &&
            weekdays[weekday{d}.c_encoding()])
            return true;
    }
    return false;
}

} // namespace

// Splitting stops at `limit` fields. Callers that accept at most 6 pass 7, so a text that is too
// long shows as 7 fields and is not taken for a valid one.
std::vector<std::string> cronFields(const std::string& cron, std::size_t limit)
{
    std::vector<std::string> fields;
    std::size_t start = cron.find_first_not_of(kCronFieldSeparators);
    while (start != std::string::npos && fields.size() < limit) {
        const std::size_t end = cron.find_first_of(kCronFieldSeparators, start);
        fields.push_back(cron.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : cron.find_first_not_of(kCronFieldSeparators, end);
    }
    return fields;
}

// The result is the rest of a sentence whose subject the caller puts in front; empty means that
// some date and time matches.
std::string cronProblem(const std::string& cron)
{
    const std::vector<std::string> fields = cronFields(cron, 7);
    if (fields.size() != 5 && fields.size() != 6)
        return "must have 5 or 6 fields";
    std::vector<FieldRange> ranges;
    if (fields.size() == 6)
        ranges.push_back(kSecond);
    ranges.insert(ranges.end(), {kMinute, kHour, kDayOfMonth, kMonth, kDayOfWeek});
    std::vector<std::array<bool, 60>> matching;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        matching.push_back(matchingValues(fields[i], ranges[i]));
        if (!anyMatch(matching.back()))
            return std::string("has ") + ranges[i].name + " field \"" + fields[i] + "\" that matches no value from " +
                   std::to_string(ranges[i].minimum) + " to " + std::to_string(ranges[i].maximum);
    }
    // The day of month is third from the end in both forms: index 2 of 5 fields, 3 of 6.
    const std::size_t day = fields.size() - 3;
    // Fields that are fine alone can still exclude each other: "0 0 31 2 *" asks for 31 February.
    if (!someDayMatches(matching[day], matching[day + 1], matching[day + 2]))
        return "has day of month \"" + fields[day] + "\", month \"" + fields[day + 1] + "\" and day of week \"" +
               fields[day + 2] + "\", which no date has together";
    return {};
}

std::string cronNeverFires(const std::string& cron)
{
    if (cron.empty())
        return "its cron is empty";
    const std::string problem = cronProblem(cron);
    return problem.empty() ? std::string() : "its cron " + problem;
}

// One matching item of the comma list is enough. An item whose numbers cannot be read is passed
// over, while a step that is unreadable or below 1 ends the search with false.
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
                // A single number stays a single value even with a step: "5/15" matches 5 only,
                // not 20 or 35.
                high = low;
            }
            // Clamping comes before the step is counted, so steps start from the clamped low:
            // "0-10/5" as day of month gives 1 and 6. A number above the range leaves low over
            // high and matches nothing, as 7 does for day of week; so does a reversed range such
            // as "22-2".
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
    const std::vector<std::string> fields = cronFields(cron, 7);
    if (fields.size() != 5 && fields.size() != 6)
        return false;

    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return false;

    // After the optional second, `i` stands at the minute in both forms.
    std::size_t i = 0;
    if (fields.size() == 6) {
        if (!cronFieldMatches(fields[i++], local.tm_sec, 0, 59))
            return false;
    } else if (local.tm_sec != 0) {
        // Without a seconds field the text matches only at second 0, so once in a matching minute.
        return false;
    }
    // Day of month and day of week must both match, where classic cron takes either when both are
    // restricted. tm_mon counts from 0, hence the + 1.
    return cronFieldMatches(fields[i], local.tm_min, 0, 59) && cronFieldMatches(fields[i + 1], local.tm_hour, 0, 23) &&
           cronFieldMatches(fields[i + 2], local.tm_mday, 1, 31) &&
           cronFieldMatches(fields[i + 3], local.tm_mon + 1, 1, 12) &&
           cronFieldMatches(fields[i + 4], local.tm_wday, 0, 6);
}

} // namespace tvq
