#include "api/VersionCheck.h"

#include "api/ApiReply.h"
#include "service/JsonFields.h"

#include <Poco/URI.h>

#include <array>

namespace tvq {

namespace {

constexpr std::size_t kKinds = static_cast<std::size_t>(EditedRecord::DataPoint) + 1;

std::array<std::mutex, kKinds>& recordLocks() {
    static std::array<std::mutex, kKinds> locks;
    return locks;
}

}  // namespace

std::unique_lock<std::mutex> holdRecordWrites(EditedRecord kind) {
    return std::unique_lock<std::mutex>(recordLocks().at(static_cast<std::size_t>(kind)));
}

std::vector<std::unique_lock<std::mutex>> holdAllRecordWrites() {
    std::vector<std::unique_lock<std::mutex>> held;
    for (std::mutex& lock : recordLocks()) held.emplace_back(lock);
    return held;
}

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
