#include "api/VersionCheck.h"

#include "api/ApiReply.h"
#include "service/JsonFields.h"

#include <Poco/URI.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace tvq {

namespace {

constexpr std::size_t kKinds = static_cast<std::size_t>(EditedRecord::DataPoint) + 1;

// One kind's holds, counted under one mutex and waited for on its condition: timed waits on a
// condition are seen by the race checker, where a timed lock of a mutex (a clock-locked
// pthread mutex or rwlock) is not, and would make every later unlock look wrong.
struct KindLocks {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t shared = 0; // writes of single records of the kind
    bool whole = false;     // an import holds the kind
    std::size_t wholeWanted = 0; // imports waiting for the kind: new writes wait behind them
    // Per record while a write holds or awaits it: how many do, and whether one holds it.
    struct Record {
        std::size_t holdersAndWaiters = 0;
        bool held = false;
    };
    std::map<std::string, Record> byRecord;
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

RecordWriteHold::RecordWriteHold(RecordWriteHold&& other) noexcept
    : kind_(other.kind_),
      record_(std::move(other.record_)),
      kindShared_(std::exchange(other.kindShared_, false)),
      kindWhole_(std::exchange(other.kindWhole_, false)),
      recordAwaited_(std::exchange(other.recordAwaited_, false)),
      recordHeld_(std::exchange(other.recordHeld_, false)) {}

RecordWriteHold& RecordWriteHold::operator=(RecordWriteHold&& other) noexcept {
    if (this != &other) {
        release();
        kind_ = other.kind_;
        record_ = std::move(other.record_);
        kindShared_ = std::exchange(other.kindShared_, false);
        kindWhole_ = std::exchange(other.kindWhole_, false);
        recordAwaited_ = std::exchange(other.recordAwaited_, false);
        recordHeld_ = std::exchange(other.recordHeld_, false);
    }
    return *this;
}

RecordWriteHold::~RecordWriteHold() { release(); }

void RecordWriteHold::release() {
    if (!kindShared_ && !kindWhole_ && !recordAwaited_) return;
    KindLocks& locks = locksOf(kind_);
    {
        std::lock_guard<std::mutex> lock(locks.mutex);
        if (recordAwaited_) {
            auto it = locks.byRecord.find(record_);
            if (it != locks.byRecord.end()) {
                if (recordHeld_) it->second.held = false;
                // The last one that held or awaited the record takes it out of the map.
                if (--it->second.holdersAndWaiters == 0) locks.byRecord.erase(it);
            }
        }
        if (kindShared_) --locks.shared;
        if (kindWhole_) locks.whole = false;
    }
    locks.changed.notify_all();
    kindShared_ = kindWhole_ = recordAwaited_ = recordHeld_ = false;
}

void RecordWriteHold::keepRecordOnly() {
    if (!kindShared_) return;
    KindLocks& locks = locksOf(kind_);
    {
        std::lock_guard<std::mutex> lock(locks.mutex);
        --locks.shared;
        kindShared_ = false;
    }
    locks.changed.notify_all();
}

bool holdRecordWrites(ApiRequest& r, EditedRecord kind, const std::string& record, RecordWriteHold& hold) {
    hold = RecordWriteHold();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds.load());
    KindLocks& locks = locksOf(kind);
    hold.kind_ = kind;
    std::unique_lock<std::mutex> lock(locks.mutex);
    if (!locks.changed.wait_until(lock, deadline, [&] { return !locks.whole && locks.wholeWanted == 0; })) {
        lock.unlock(); // the answer goes out under no lock of the kind
        return refusedBusy(r);
    }
    ++locks.shared;
    hold.kindShared_ = true;
    if (record.empty()) return true;
    KindLocks::Record& held = locks.byRecord[record];
    ++held.holdersAndWaiters;
    hold.record_ = record;
    hold.recordAwaited_ = true;
    // The map's entry stays while this write counts in it, so the reference holds across waits.
    if (!locks.changed.wait_until(lock, deadline, [&] { return !held.held; })) {
        lock.unlock();
        hold = RecordWriteHold();
        return refusedBusy(r);
    }
    held.held = true;
    hold.recordHeld_ = true;
    return true;
}

std::vector<RecordWriteHold> holdAllRecordWrites() {
    std::vector<RecordWriteHold> held(kKinds);
    for (std::size_t i = 0; i < kKinds; ++i) {
        KindLocks& locks = kindLocks()[i];
        std::unique_lock<std::mutex> lock(locks.mutex);
        // Wanted first, so a stream of saves that overlap one another cannot keep it waiting.
        ++locks.wholeWanted;
        locks.changed.wait(lock, [&] { return !locks.whole && locks.shared == 0; });
        --locks.wholeWanted;
        locks.whole = true;
        held[i].kind_ = static_cast<EditedRecord>(i);
        held[i].kindWhole_ = true;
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
