#pragma once
#include <cstdint>
#include <string>

namespace tvq {

// Whether a cron expression matches the given second (Unix time, judged in local time).
// Five fields (minute hour day-of-month month day-of-week) match only at second 0; six
// fields start with the second. Day of month and day of week must both match. A malformed
// expression never matches.
bool cronMatches(const std::string& cron, int64_t unixSeconds);

// One field: comma-separated items of "*", "n", "a-b", each with an optional "/step".
// Items that are not numbers are ignored; a step below 1 ends the field without a match.
bool cronFieldMatches(const std::string& field, int value, int minimum, int maximum);

// What keeps a cron expression from matching as written ("must have 5 or 6 fields", "has a
// malformed minute field \"*/0\" (...)"); empty when it is well formed. Each field is a comma list
// of "*", "n" or "a-b" (numbers within the field's range), each with an optional "/step" of
// at least 1.
std::string cronProblem(const std::string& cron);

} // namespace tvq
