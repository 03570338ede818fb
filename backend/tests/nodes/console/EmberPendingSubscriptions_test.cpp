// Subscriptions waiting for another caller's lookup: tried again when a lookup ends, on the
// list's own thread; bounded; taken out by an unsubscribe or a stop.

#include "nodes/console/EmberPendingSubscriptions.h"
#include "support/HangDeadline.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using tvq::CapLimits;
using tvq::nodes::EmberPendingSubscriptions;
using tvq::test::kHangDeadline;
using tvq::test::LogCapture;
using Outcome = EmberPendingSubscriptions::Outcome;

namespace {

// A resolver whose device is busy until freed; it records what it tried and binds what it may.
struct FakeResolver {
    std::mutex mutex;
    std::condition_variable cv;
    bool busy = true;
    std::vector<std::string> bound;
    std::vector<std::thread::id> threads;
    EmberPendingSubscriptions* list = nullptr;

    Outcome resolve(const std::string& path, uint64_t ticket) {
        std::lock_guard<std::mutex> lock(mutex);
        threads.push_back(std::this_thread::get_id());
        if (busy) return Outcome::StillBusy;
        if (list->take(path, ticket)) bound.push_back(path);
        cv.notify_all();
        return Outcome::Done;
    }
    bool waitBound(std::size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, kHangDeadline, [&] { return bound.size() >= n; });
    }
};

void noValue(const std::string&, const std::string&) {}

} // namespace

TEST(EmberPendingSubscriptions, TriesAgainWhenALookupEndsOnItsOwnThread) {
    LogCapture log;
    FakeResolver resolver;
    EmberPendingSubscriptions list("e1", &log.logger(),
                                   [&](const std::string& p, uint64_t t) { return resolver.resolve(p, t); });
    resolver.list = &list;
    std::string why;
    ASSERT_TRUE(list.add("/Ember+/A", noValue, why)) << why;
    ASSERT_TRUE(list.add("/Ember+/B", noValue, why)) << why;
    ASSERT_TRUE(list.add("/Ember+/A", noValue, why)) << "a second subscription of a path takes its place";
    EXPECT_EQ(list.size(), 2u);

    {
        std::lock_guard<std::mutex> lock(resolver.mutex);
        resolver.busy = false;
    }
    list.lookupEnded();
    ASSERT_TRUE(resolver.waitBound(2));
    EXPECT_EQ(resolver.bound, (std::vector<std::string>{"/Ember+/A", "/Ember+/B"}));
    std::lock_guard<std::mutex> lock(resolver.mutex);
    for (const std::thread::id& id : resolver.threads) EXPECT_NE(id, std::this_thread::get_id());
    list.stop({});
    EXPECT_EQ(list.size(), 0u);
}

TEST(EmberPendingSubscriptions, AnUnsubscribedOrReplacedEntryIsNotTakenUnderItsOldTicket) {
    LogCapture log;
    EmberPendingSubscriptions list("e1", &log.logger(), [](const std::string&, uint64_t) { return Outcome::StillBusy; });
    std::string why;
    ASSERT_TRUE(list.add("/Ember+/A", noValue, why));
    // The ticket of the first entry is the first one handed out.
    ASSERT_TRUE(list.add("/Ember+/A", noValue, why));
    EXPECT_FALSE(list.take("/Ember+/A", 1)) << "replaced by the second subscription";
    EXPECT_FALSE(list.remove("/Ember+/A", 1));
    EXPECT_TRUE(list.take("/Ember+/A", 2));
    EXPECT_FALSE(list.remove("/Ember+/A")) << "taken already";
    ASSERT_TRUE(list.add("/Ember+/B", noValue, why));
    EXPECT_TRUE(list.remove("/Ember+/B"));
    EXPECT_EQ(list.size(), 0u);
}

// A caller that subscribes ever more paths while lookups run fills a bounded list, with one warning.
TEST(EmberPendingSubscriptions, AFloodFillsTheListUpToItsBoundWithOneWarning) {
    LogCapture log;
    CapLimits limits;
    limits.maxEntries = 50;
    EmberPendingSubscriptions list("e1", &log.logger(), [](const std::string&, uint64_t) { return Outcome::StillBusy; },
                                   limits);
    std::size_t refused = 0;
    std::string why;
    for (int i = 0; i < 500; ++i)
        if (!list.add("/Ember+/Channel-" + std::to_string(i), noValue, why)) ++refused;
    EXPECT_EQ(list.size(), 50u);
    EXPECT_EQ(refused, 450u);
    EXPECT_EQ(why, "Ember+ subscriptions waiting for a lookup limit reached: 450 dropped (at most 50 entries)");
    EXPECT_EQ(log.count("Ember+ subscriptions waiting for a lookup limit reached", Poco::Message::PRIO_WARNING), 1u);
    std::string kept;
    EXPECT_TRUE(list.add("/Ember+/Channel-3", noValue, kept)) << "one that waits already is replaced: " << kept;
    list.stop({});
    EXPECT_TRUE(list.add("/Ember+/Again", noValue, kept)) << "a stop empties the list, and it works on: " << kept;
    list.stop({});
}

// A stop does not wait for the device: it ends the exchange the thread is making, again and
// again until the thread has left it (an exchange may start just after the first stop).
TEST(EmberPendingSubscriptions, StopEndsTheResolveUnderWay) {
    LogCapture log;
    std::mutex mutex;
    std::condition_variable cv;
    bool inResolve = false;
    int ends = 0;
    EmberPendingSubscriptions list("e1", &log.logger(), [&](const std::string&, uint64_t) {
        std::unique_lock<std::mutex> lock(mutex);
        inResolve = true;
        cv.notify_all();
        // An exchange that a first stop came too early for: only a later one ends it.
        cv.wait(lock, [&] { return ends >= 2; });
        return Outcome::Done;
    });
    std::string why;
    ASSERT_TRUE(list.add("/Ember+/A", noValue, why));
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, kHangDeadline, [&] { return inResolve; }));
    }
    auto stopped = std::async(std::launch::async, [&] {
        list.stop([&] {
            std::lock_guard<std::mutex> lock(mutex);
            ++ends;
            cv.notify_all();
        });
    });
    ASSERT_EQ(stopped.wait_for(kHangDeadline), std::future_status::ready);
    EXPECT_EQ(list.size(), 0u);
    EXPECT_FALSE(list.take("/Ember+/A", 1));
}
