#include "api/VersionCheck.h"

#include "api/ApiReply.h"
#include "service/JsonFields.h"

#include <Poco/URI.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace tvq {

namespace {

constexpr std::size_t kKinds = static_cast<std::size_t>(EditedRecord::DataPoint) + 1;

std::array<std::timed_mutex, kKinds>& recordLocks() {
    static std::array<std::timed_mutex, kKinds> locks;
    return locks;
}

std::atomic<std::int64_t> waitMilliseconds{10000};

}  // namespace

bool holdRecordWrites(ApiRequest& r, EditedRecord kind, RecordWriteHold& hold) {
    hold = RecordWriteHold(recordLocks().at(static_cast<std::size_t>(kind)),
                           std::chrono::milliseconds(waitMilliseconds.load()));
    if (hold.owns_lock()) return true;
    r.response.set("Retry-After", "2");
    sendError(r.response, 503, kRecordWritesBusy);
    return false;
}

std::vector<RecordWriteHold> holdAllRecordWrites() {
    std::vector<RecordWriteHold> held;
    for (std::timed_mutex& lock : recordLocks()) held.emplace_back(lock);
    return held;
}

void setRecordWriteWait(std::chrono::milliseconds wait) { waitMilliseconds.store(wait.count()); }

std::string sentVersion(const Poco::JSON::Object::Ptr& body) {
    if (!body) return {};
    try {
        return jsonStringOr(body, "version", "");
    } catch (...) {
        return {};
    }
}

std::string sentVersion(const ApiRequest& r) {
    try {
        for (const auto& [name, value] : Poco::URI(r.target).getQueryParameters())
            if (name == "version") return value;
    } catch (...) {
    }
    return {};
}

bool versionStillCurrent(ApiRequest& r, const std::string& sent, const std::string& current,
                         const Poco::JSON::Object::Ptr& currentRecord) {
    if (sent.empty() || sent == current) return true;
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    reply->set("current", currentRecord);
    reply->set("error", std::string(kStaleVersion));
    reply->set("ok", false);
    sendJsonObject(r.response, 409, reply);
    return false;
}

}  // namespace tvq
