#pragma once
// Small pieces shared by the route families: ids, clock, tolerant boolean members and the
// answer to a database write that did not happen.

#include "api/ApiRequest.h"
#include "core/DeviceWaitBound.h"

#include <Poco/JSON/Object.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tvq {

// A new random UUID text.
std::string newUuidText();

// Seconds since the Unix epoch.
int64_t nowUnixSeconds();

// The member converted to a boolean; nullopt when the object is null, the member is missing
// or null, or it cannot be converted. Never throws.
std::optional<bool> jsonBool(const Poco::JSON::Object::Ptr& obj, const std::string& key);

// Writes a log line at the given priority; a failure while logging is ignored.
void logQuietly(const ApiRequest& r, int priority, const std::string& text);

// A write the live change depends on failed: logs it and answers 500 with the text
// "database write failed: " and what. Returns true when ok (nothing done then).
bool persisted(ApiRequest& r, bool ok, const std::string& what);

// A pass of the HTTP workers' device-wait bound for a route that may wait on a device (a rule
// fired, a script run, a tree read); an empty one when the bound is full, with 503, the reason
// and Retry-After sent already.
DeviceWaitBound::Pass enterDeviceWait(ApiRequest& r);

}  // namespace tvq
