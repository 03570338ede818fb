/*
 * Helpers that route handlers call for ids, time, boolean members and refusals. The refusing ones
 * write the whole HTTP answer themselves, so a caller that learns of a refusal must return without
 * sending anything more. A failed database write passes through storedOrRefused, which logs it and
 * picks the status; persisted only puts a fixed text in front.
 */
#include "api/RouteSupport.h"

#include "api/ApiReply.h"

#include <Poco/Message.h>
#include <Poco/UUIDGenerator.h>

#include <chrono>

namespace tvq {

std::string newUuidText() {
    return Poco::UUIDGenerator::defaultGenerator().createRandom().toString();
}

int64_t nowUnixSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<bool> jsonBool(const Poco::JSON::Object::Ptr& obj, const std::string& key) {
    try {
        if (!obj || !obj->has(key)) return std::nullopt;
        const Poco::Dynamic::Var v = obj->get(key);
        if (v.isEmpty()) return std::nullopt;
        // Conversion is lenient, so the number 1 reads as true; flagMemberOrRefused is the strict
        // counterpart.
        return v.convert<bool>();
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<bool> flagMemberOrRefused(ApiRequest& r, const Poco::JSON::Object::Ptr& obj, const std::string& key) {
    if (!obj || !obj->has(key)) return false;
    const Poco::Dynamic::Var v = obj->get(key);
    // The type is compared, not converted, so 1 and "true" are refused here.
    if (v.type() == typeid(bool)) return v.extract<bool>();
    sendError(r.response, 400, "'" + key + "' must be true or false");
    return std::nullopt;
}

void logQuietly(const ApiRequest& r, int priority, const std::string& text) {
    try {
        if (r.services.logger)
            r.services.logger->log(
                Poco::Message(r.services.logger->name(), text,
                              static_cast<Poco::Message::Priority>(priority)));
    } catch (...) {
    }
}

bool storedOrRefused(ApiRequest& r, const StoreResult& result, const std::string& text) {
    if (result) return true;
    const bool full = result.outcome == StoreResult::Outcome::DiskFull;
    const bool busy = result.outcome == StoreResult::Outcome::Busy;
    // The client sees the reason only for a full disk or a busy database; for other failures it
    // goes to the log alone, in brackets.
    const std::string message = full || busy ? text + ": " + result.reason : text;
    logQuietly(r, busy ? Poco::Message::PRIO_WARNING : Poco::Message::PRIO_ERROR,
               message + (full || busy ? "" : " (" + result.reason + ")"));
    // A busy database is expected to pass, so the client is told to try again after a second.
    if (busy) r.response.set("Retry-After", "1");
    sendError(r.response, full ? 507 : busy ? 503 : 500, message);
    return false;
}

bool persisted(ApiRequest& r, const StoreResult& result, const std::string& what) {
    return storedOrRefused(r, result, "database write failed: " + what);
}

bool refusedDeviceWait(ApiRequest& r, const ClientDeviceWait& wait) {
    if (wait.refusal().empty()) return false;
    r.response.set("Retry-After", "1");
    sendError(r.response, 503, wait.refusal());
    return true;
}

}  // namespace tvq
