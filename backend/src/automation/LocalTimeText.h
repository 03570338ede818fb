#pragma once
// The service's local time as it states it to browsers: its time zone and an instant as ISO
// 8601 text with the offset in force then (cron tasks fire in this local time).

#include <cstdint>
#include <string>

namespace tvq {

// The zone's name as the system configures it ("Europe/Berlin": TZ, /etc/timezone or the link
// /etc/localtime); "" when none is found (then the abbreviation is all there is).
std::string localZoneName();

// "2026-03-29T03:00:00+02:00": the instant in local time with its offset.
std::string isoLocalTime(int64_t unixSeconds);

// "+02:00" and the zone's abbreviation ("CEST") in force at the instant.
std::string localOffsetText(int64_t unixSeconds);
std::string localZoneAbbreviation(int64_t unixSeconds);
int64_t localOffsetSeconds(int64_t unixSeconds);

} // namespace tvq
