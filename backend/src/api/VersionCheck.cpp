#include "api/VersionCheck.h"

#include "api/ApiReply.h"
#include "service/JsonFields.h"

#include <Poco/URI.h>

#include <array>
#include <map>
#include <atomic>
#include <cstdint>

namespace tvq {

namespace {

constexpr std::size_t kKinds = static_cast<std::size_t>(EditedRecord::DataPoint) + 1;

// One kind's locks: the kind itself, and a lock for each record while a write holds or awaits it.
struct KindLocks {
    std::shared_timed_mutex kind;
    std::mutex records;
    std::map<std::string, std::shared_ptr<std::timed_mutex>> byRecord;
};

std::array<KindLocks, kKinds>& kindLocks() {
    static std::array<KindLocks, kKinds> locks;
    return locks;
}

KindLocks& locksOf(EditedRecord kind) { return kindLocks().at(static_cast<std::size_t>(kind)); }

std::atomic<std::int64_t> waitMilliseconds{10000};

bool refusedBusy(ApiRequest& r) {
    r.response.set("Retry-After", "2");
    sendError(r.response, 503, kRecordWritesBusy);
    return false;
}

}  // namespace

RecordWriteHold& RecordWriteHold::operator=(RecordWriteHold&& other) noexcept {
    if (this != &other) {
        release();
        kindShared_ = std::move(other.kindShared_);
        kindWhole_ = std::move(other.kindWhole_);
        kind_ = other.kind_;
        record_ = std::move(other.record_);
        recordLock_ = std::move(other.recordLock_);
        recordHeld_ = std::move(other.recordHeld_);
    }
    return *this;
}

RecordWriteHold::~RecordWriteHold() { release(); }

void RecordWriteHold::release() {
    if (recordHeld_.owns_lock()) recordHeld_.unlock();
    if (recordLock_) {
        KindLocks& locks = locksOf(kind_);
        std::lock_guard<std::mutex> lock(locks.records);
        recordLock_.reset();
        // The last one that held or awaited the record takes its lock out of the map.
        auto it = locks.byRecord.find(record_);
        if (it != locks.byRecord.end() && it->second.use_count() == 1) locks.byRecord.erase(it);
    }
    if (kindShared_.owns_lock()) kindShared_.unlock();
    if (kindWhole_.owns_lock()) kindWhole_.unlock();
}

bool holdRecordWrites(ApiRequest& r, EditedRecord kind, const std::string& record, RecordWriteHold& hold) {
    hold = RecordWriteHold();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds.load());
    KindLocks& locks = locksOf(kind);
    hold.kind_ = kind;
    hold.kindShared_ = std::shared_lock<std::shared_timed_mutex>(locks.kind, deadline);
    if (!hold.kindShared_.owns_lock()) return refusedBusy(r);
    if (record.empty()) return true;
    {
        std::lock_guard<std::mutex> lock(locks.records);
        std::shared_ptr<std::timed_mutex>& slot = locks.byRecord[record];
        if (!slot) slot = std::make_shared<std::timed_mutex>();
        hold.recordLock_ = slot;
        hold.record_ = record;
    }
    hold.recordHeld_ = std::unique_lock<std::timed_mutex>(*hold.recordLock_, deadline);
    if (!hold.recordHeld_.owns_lock()) {
        hold = RecordWriteHold();
        return refusedBusy(r);
    }
    return true;
}

std::vector<RecordWriteHold> holdAllRecordWrites() {
    std::vector<RecordWriteHold> held(kKinds);
    for (std::size_t i = 0; i < kKinds; ++i) {
        held[i].kind_ = static_cast<EditedRecord>(i);
        held[i].kindWhole_ = std::unique_lock<std::shared_timed_mutex>(kindLocks()[i].kind);
    }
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
