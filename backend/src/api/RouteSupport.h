#pragma once
// Small pieces shared by the route families: ids, clock, tolerant boolean members and the
// answer to a database write that did not happen.

#include "api/ApiRequest.h"
#include "core/ClientDeviceWait.h"
#include "core/StoreResult.h"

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

// A member that is a flag and nothing else: JSON true or false. Absent gives false; anything
// else (null, a number, a text such as "no", an object, an array) answers 400 "'<key>' must be
// true or false" and returns nullopt, so no caller reads it as absent or as true.
std::optional<bool> flagMemberOrRefused(ApiRequest& r, const Poco::JSON::Object::Ptr& obj, const std::string& key);

// Writes a log line at the given priority; a failure while logging is ignored.
void logQuietly(const ApiRequest& r, int priority, const std::string& text);

// What a write to the database did, as every route answers it: when it was not stored, logs
// it and answers 507 when the disk is full, 503 with Retry-After when the database was busy
// past the write's wait, else 500, with text (and ": " and the reason for a full disk or a busy
// database). Returns true when stored (nothing done then).
bool storedOrRefused(ApiRequest& r, const StoreResult& result, const std::string& text);

// The same with the text "database write failed: " and what.
bool persisted(ApiRequest& r, const StoreResult& result, const std::string& what);

// After a route's work that waited on devices for its client (a rule fired, a script run, a
// value whose rules write): when a device wait was refused for the caller's own sake (its wait
// ran out, the device's share of waiting workers was full, the service stops), answers 503 with
// that reason and Retry-After and returns true.
bool refusedDeviceWait(ApiRequest& r, const ClientDeviceWait& wait);

}  // namespace tvq
