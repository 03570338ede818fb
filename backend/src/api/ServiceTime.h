#pragma once
// The service's local time as replies state it.

#include <Poco/JSON/Object.h>

#include <cstdint>

namespace tvq {

// {"abbreviation": "CET", "now": "2026-12-17T11:20:00+01:00", "offset": "+01:00",
//  "offsetSeconds": 3600, "zone": "Europe/Berlin"}; "zone" is the abbreviation when the system
// names no zone.
Poco::JSON::Object::Ptr serviceTimeJson(int64_t now);

}  // namespace tvq
