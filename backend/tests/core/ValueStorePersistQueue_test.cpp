// The persist callback hears the changes of the store in the order memory made them, even
// when several threads change one entry at once.
#include "core/ValueStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

using namespace tvq;
using Kind = ValueStore::Kind;
using Event = ValueStore::Event;

namespace {

// What a database would hold after replaying every persisted change: (kind, id) -> name.
class Replay {
public:
    // Callable from several threads. A change that does not fit the rows is counted instead of
    // failing at once, so the test can check the counters after its threads have ended.
    void apply(Event event, Kind kind, const DataPoint& dp) {
        std::lock_guard<std::mutex> lock(mutex_);
        // The kind belongs to the key because the same id may stand in the lists of two kinds.
        const auto key = std::make_tuple(static_cast<int>(kind), dp.idText());
        if (event == Event::Removed) {
            if (rows_.erase(key) == 0) ++removedMissing_;
        } else {
            // Has to look before the assignment below, which creates the row and would hide that
            // it was missing.
            if (event == Event::Updated && !rows_.count(key)) ++updatedMissing_;
            rows_[key] = dp.protocol + "://" + dp.ip + dp.path;
        }
    }
    std::map<std::tuple<int, std::string>, std::string> rows() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return rows_;
    }
    // Both counters are read without the lock, so ask for them once the threads that call apply
    // have been joined.
    int removedMissing() const { return removedMissing_; }
    int updatedMissing() const { return updatedMissing_; }

private:
    mutable std::mutex mutex_;
    std::map<std::tuple<int, std::string>, std::string> rows_;
    int removedMissing_ = 0;
    int updatedMissing_ = 0;
};

// The three lists are fetched by separate calls, so the result is one consistent state only while
// no other thread changes the store.
std::map<std::tuple<int, std::string>, std::string> memoryRows(const ValueStore& store) {
    std::map<std::tuple<int, std::string>, std::string> rows;
    const std::pair<Kind, std::vector<DataPoint>> lists[] = {
        {Kind::Rule, store.rules()}, {Kind::Store, store.stores()}, {Kind::Subscribe, store.subscribes()}};
    for (const auto& [kind, list] : lists) {
        for (const DataPoint& dp : list)
            rows[std::make_tuple(static_cast<int>(kind), dp.idText())] = dp.protocol + "://" + dp.ip + dp.path;
    }
    return rows;
}

} // namespace

// One thread creates an entry and is held inside its save while a second one removes that entry.
// The flags saving and release, both guarded by mutex, fix the order, so the test does not depend
// on which thread happens to run first.
TEST(ValueStorePersistQueue, RemovalWaitsForTheSlowSaveOfTheSameEntry) {
    ValueStore store;
    std::mutex mutex;
    std::condition_variable cv;
    bool saving = false;
    bool release = false;
    std::vector<std::string> persisted;
    store.setPersistCallback([&](Event event, Kind kind, const DataPoint& dp) {
        std::unique_lock<std::mutex> lock(mutex);
        // Only the save of the store entry waits; its derived subscribe entry and the removals
        // pass straight through.
        if (event == Event::Added && kind == Kind::Store) {
            saving = true;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });  // a database busy with this save
        }
        // Indexed by the number of the event, so the texts must follow the order of the enum's
        // values.
        static const char* names[] = {"added", "updated", "removed"};
        persisted.push_back(std::string(names[static_cast<int>(event)]) + " " + ValueStore::kindName(kind));
    });

    auto creator = std::async(std::launch::async, [&] {
        return store.upsert(Kind::Store, "level", "udp", "127.0.0.1:9000", "/level", std::string("1"));
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Without this wait the list read next could still be empty, and at(0) would throw.
        cv.wait(lock, [&] { return saving; });
    }
    // The entry is in memory while its save is still under way; remove it from another thread.
    const std::string id = store.stores().at(0).idText();
    auto remover = std::async(std::launch::async, [&] { return store.remove(Kind::Store, id); });
    // The removal may not overtake the save: it must not even return before the save ends.
    EXPECT_EQ(remover.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    {
        // The flag changes under the mutex, so the waiting callback cannot miss it between testing
        // its condition and going to sleep.
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    cv.notify_all();
    EXPECT_EQ(creator.get(), id);
    EXPECT_TRUE(remover.get());
    // Both futures have delivered, so nobody writes to the list any more and it is read without
    // the lock. The two changes of the creation stand before the two of the removal.
    EXPECT_EQ(persisted, (std::vector<std::string>{"added store", "added subscribe", "removed store",
                                                   "removed subscribe"}));
}

// The callback calls back into the store, which would hang if the store held a plain lock that
// upsert needs. The nested change also has to queue up: "subscribe first" belongs to the outer
// upsert and is heard before "store second".
TEST(ValueStorePersistQueue, PersistCallbackMayChangeTheStoreAgain) {
    ValueStore store;
    std::vector<std::string> persisted;
    store.setPersistCallback([&](Event event, Kind kind, const DataPoint& dp) {
        persisted.push_back(std::string(ValueStore::kindName(kind)) + " " + dp.name);
        // The condition matches the outer rule alone, so the nested upsert does not start another.
        // Its port differs, which gives it a subscribe entry of its own.
        if (event == Event::Added && kind == Kind::Rule && dp.name == "first")
            store.upsert(Kind::Store, "second", "udp", "127.0.0.1:9001", "/x", std::string("2"));
    });
    store.upsert(Kind::Rule, "first", "udp", "127.0.0.1:9000", "/x", std::string("1"), "node://n/y");
    EXPECT_EQ(persisted,
              (std::vector<std::string>{"rule first", "subscribe first", "store second", "subscribe second"}));
}

TEST(ValueStorePersistQueue, ConcurrentCreateAndRemoveOfOneSourceReplaysToMemory) {
    ValueStore store;
    Replay replay;
    store.setPersistCallback([&](Event event, Kind kind, const DataPoint& dp) { replay.apply(event, kind, dp); });

    constexpr int kSources = 6;
    constexpr int kPairs = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2 * kSources; ++t) {
        threads.emplace_back([&store, t] {
            // Two threads share each source: t of 0 and 1 both give port 9000, 2 and 3 give 9001,
            // and so on up to 9005.
            const std::string ip = "127.0.0.1:" + std::to_string(9000 + t / 2);
            for (int i = 0; i < kPairs; ++i) {
                const Kind kind = i % 5 == 4 ? Kind::Rule : Kind::Store;
                // If the other thread has just created this entry, upsert returns that same id.
                // Either thread may then find it already removed, so the results of the two calls
                // below are not checked.
                const std::string id = store.upsert(kind, "src", "udp", ip, "/level", std::to_string(i), "node://n/x");
                if (i % 7 == 3) store.setLogEnabled(kind, id, true);
                store.remove(kind, id);
            }
        });
    }
    for (auto& th : threads) th.join();
    // Each round ends by removing the id it was given, so no store entry outlives the threads.
    EXPECT_TRUE(store.stores().empty());
    EXPECT_EQ(replay.rows(), memoryRows(store));

    // And with entries left over.
    store.upsert(Kind::Store, "last", "udp", "127.0.0.1:9000", "/level", std::string("end"));
    store.upsert(Kind::Rule, "last", "udp", "127.0.0.1:9001", "/level", std::string("end"), "node://n/x");
    EXPECT_EQ(replay.rows(), memoryRows(store));
    // One store and one rule entry on two different sources, and a derived subscribe entry for
    // each of them.
    EXPECT_EQ(replay.rows().size(), 4u);
    EXPECT_EQ(replay.updatedMissing(), 0);  // no save of an entry that was already removed
    EXPECT_EQ(replay.removedMissing(), 0);
}
