#pragma once
// When a cron expression fires next, as the scheduler fires it: in the service's local time,
// daylight saving included (a wall-clock time that does not exist is skipped, one that repeats
// fires once).

#include <cstdint>
#include <string>
#include <vector>

namespace tvq {

// Up to `count` seconds after `after` (exclusive) at which the scheduler fires a task with this
// cron, earliest first; fewer when no more come within the next 30 years, none for an
// expression that never fires.
std::vector<int64_t> cronNextFirings(const std::string& cron, int64_t after, std::size_t count);

// True when two different seconds show the same local wall-clock time: the hour that repeats
// when daylight saving ends. A task fires once per local time, not twice.
bool repeatsLocalTime(int64_t earlier, int64_t later);

} // namespace tvq
