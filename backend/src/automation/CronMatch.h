#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tvq {

// Whether a cron expression matches the given second (Unix time, judged in local time).
// Five fields (minute hour day-of-month month day-of-week) match only at second 0; six
// fields start with the second. Day of month and day of week must both match. A malformed
// expression never matches.
bool cronMatches(const std::string& cron, int64_t unixSeconds);

// The fields as the scheduler reads them: split at runs of white space (blanks, tabs, line
// ends). Stops after `limit`.
std::vector<std::string> cronFields(const std::string& cron, std::size_t limit);

// One field: comma-separated items of "*", "n", "a-b", each with an optional "/step".
// Items that are not numbers are ignored; a step below 1 ends the field without a match.
bool cronFieldMatches(const std::string& field, int value, int minimum, int maximum);

// Why a cron expression can never fire ("must have 5 or 6 fields", "has a minute field
// \"MON\" that matches no value from 0 to 59", "has day of month \"31\", month \"2\" and day
// of week \"*\", which no date has together"); empty when some second matches it. Judged by cronFieldMatches itself, so whatever the scheduler can
// fire on passes, however it is written ("1,MON", "0-100", "5x").
std::string cronProblem(const std::string& cron);

// Why a task with this cron never fires, as the task list and the import say it ("its cron is
// empty", "its cron must have 5 or 6 fields"); empty when it fires. The scheduler skips an
// empty cron, which a change of a task may store.
std::string cronNeverFires(const std::string& cron);

} // namespace tvq
