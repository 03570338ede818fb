#include "api/VersionCheck.h"

#include "api/ApiReply.h"
#include "service/JsonFields.h"
#include "service/front/PacedSocket.h"

#include <Poco/URI.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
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
    bool importStores = false; // and every other kind: it stores, and ends in its own time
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
std::atomic<bool> writesStopping{false};

bool refusedBusy(ApiRequest& r) {
    r.response.set("Retry-After", "2");
    sendError(r.response, 503, writesStopping.load() ? kRecordWritesStopping : kRecordWritesBusy);
    return false;
}

std::atomic<std::size_t> writesWaiting{0};

// Counts a save or an import among those waiting for as long as it lives.
class CountedWait {
public:
    CountedWait() { ++writesWaiting; }
    ~CountedWait() { --writesWaiting; }
    CountedWait(const CountedWait&) = delete;
    CountedWait& operator=(const CountedWait&) = delete;
};

// A save's waits for its kind and then its record. Only time no storing import accounts for counts
// against the bound: an import always ends, while a save that does not let go of its record, or an
// import still waiting for one to let go of the kind, is the fault the bound is for. A wait behind
// an import parks the request's worker aside (many saves may wait behind one import); one that
// finds no room aside (its user's share of such waits taken) is refused at once rather than keep
// a worker others need. The service's stop ends the waits.
class SaveWait {
public:
    SaveWait(ApiRequest& r, KindLocks& locks) : r_(r), locks_(locks), lock_(locks.mutex) {}

    // Waits until `ready`: false when the bound ran out or the service stops.
    template <class Ready>
    bool until(Ready ready, bool parkAside) {
        using Clock = std::chrono::steady_clock;
        std::optional<CountedWait> counted;
        while (!ready()) {
            if (!counted) counted.emplace();
            if (writesStopping.load()) return false;
            if (parkAside && !aside_) {
                lock_.unlock(); // stepping aside takes the front's lock
                aside_.emplace(r_.request);
                lock_.lock();
                if (aside_->keepsWorker()) return false;
                continue;
            }
            if (locks_.importStores) {
                locks_.changed.wait(lock_);
                continue;
            }
            if (left_ <= Clock::duration::zero()) return false;
            const auto began = Clock::now();
            locks_.changed.wait_until(lock_, began + left_);
            left_ -= Clock::now() - began;
        }
        return true;
    }

private:
    ApiRequest& r_;
    KindLocks& locks_;
    std::optional<WaitingAside> aside_; // declared before the lock: its end comes after the lock is let go
    std::unique_lock<std::mutex> lock_;
    std::chrono::steady_clock::duration left_ = std::chrono::milliseconds(waitMilliseconds.load());
};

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
        if (kindWhole_) locks.whole = locks.importStores = false;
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
    KindLocks& locks = locksOf(kind);
    hold.kind_ = kind;
    {
        SaveWait wait(r, locks);
        if (wait.until([&] { return !locks.whole && locks.wholeWanted == 0; }, true)) {
            ++locks.shared;
            hold.kindShared_ = true;
            if (record.empty()) return true;
            KindLocks::Record& held = locks.byRecord[record];
            ++held.holdersAndWaiters;
            hold.record_ = record;
            hold.recordAwaited_ = true;
            // The map's entry stays while this write counts in it, so the reference holds across waits.
            if (wait.until([&] { return !held.held; }, false)) {
                held.held = true;
                hold.recordHeld_ = true;
                return true;
            }
        }
    }
    hold = RecordWriteHold(); // the answer goes out under no lock of the kind
    return refusedBusy(r);
}

std::vector<RecordWriteHold> holdAllRecordWrites() {
    std::vector<RecordWriteHold> held(kKinds);
    for (std::size_t i = 0; i < kKinds; ++i) {
        KindLocks& locks = kindLocks()[i];
        std::unique_lock<std::mutex> lock(locks.mutex);
        // Wanted first, so a stream of saves that overlap one another cannot keep it waiting.
        ++locks.wholeWanted;
        const auto free = [&] { return !locks.whole && locks.shared == 0; };
        if (!free()) {
            const CountedWait counted;
            locks.changed.wait(lock, [&] { return free() || writesStopping.load(); });
        }
        --locks.wholeWanted;
        if (writesStopping.load()) {
            // The service stops before the import stores: it stores nothing (the kinds taken
            // so far are let go as `held` goes).
            lock.unlock();
            locks.changed.notify_all();
            return {};
        }
        locks.whole = true;
        held[i].kind_ = static_cast<EditedRecord>(i);
        held[i].kindWhole_ = true;
    }
    // From here it only stores: saves waiting for it wait as long as it takes.
    for (KindLocks& locks : kindLocks()) {
        {
            std::lock_guard<std::mutex> lock(locks.mutex);
            locks.importStores = true;
        }
        locks.changed.notify_all();
    }
    return held;
}

namespace {
std::atomic<std::size_t> importsUnderWay{0};
}  // namespace

ImportUnderWay::ImportUnderWay() { ++importsUnderWay; }

ImportUnderWay::~ImportUnderWay() { --importsUnderWay; }

bool importUnderWay() { return importsUnderWay.load() > 0; }

void setRecordWriteWait(std::chrono::milliseconds wait) { waitMilliseconds.store(wait.count()); }

std::size_t writesAwaitingRecords() { return writesWaiting.load(); }

void stopRecordWrites(bool stopping) {
    writesStopping.store(stopping);
    for (KindLocks& locks : kindLocks()) {
        { std::lock_guard<std::mutex> lock(locks.mutex); } // a waiter between its look and its wait sees it
        locks.changed.notify_all();
    }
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
    sendConflict(r, kStaleVersion, currentRecord);
    return false;
}

void sendConflict(ApiRequest& r, const std::string& error, const Poco::JSON::Object::Ptr& currentRecord) {
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    reply->set("current", currentRecord);
    reply->set("error", error);
    reply->set("ok", false);
    sendJsonObject(r.response, 409, reply);
}

}  // namespace tvq
