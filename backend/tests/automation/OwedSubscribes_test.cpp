// The line of owed subscribes: one per source, one at a time per device, paused after a device
// that did not answer, at once for a device that answers again, and forgotten with its source.
#include "automation/OwedSubscribes.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using tvq::OwedSubscribes;
using tvq::test::eventually;

namespace {

// Records every attempt; a key in `unanswered` is owed again by its attempt (its device did not
// answer), and an attempt of a key in `held` waits until the test lets it go.
struct Line {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> attempts;
    std::map<std::string, std::string> devices; // key -> device, for owing again
    std::vector<std::string> unanswered;
    std::vector<std::string> held;
    std::unique_ptr<OwedSubscribes> owed;

    explicit Line(OwedSubscribes::Pace pace) {
        owed = std::make_unique<OwedSubscribes>(
            [this](const std::string& key, const std::string& entryId) {
                std::unique_lock<std::mutex> lock(mutex);
                attempts.push_back(key);
                changed.notify_all();
                changed.wait(lock, [&] { return std::find(held.begin(), held.end(), key) == held.end(); });
                const bool again = std::find(unanswered.begin(), unanswered.end(), key) != unanswered.end();
                const std::string device = devices[key];
                lock.unlock();
                if (again) owed->owe(device, key, entryId, true);
            },
            pace);
    }
    ~Line() { owed->stop(); }
    void owe(const std::string& device, const std::string& key, bool unanswered = false) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            devices[key] = device;
        }
        ASSERT_TRUE(owed->owe(device, key, "id-" + key, unanswered));
    }
    void answer(const std::string& key) {
        std::lock_guard<std::mutex> lock(mutex);
        unanswered.erase(std::remove(unanswered.begin(), unanswered.end(), key), unanswered.end());
    }
    void release(const std::string& key) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            held.erase(std::remove(held.begin(), held.end(), key), held.end());
        }
        changed.notify_all();
    }
    std::size_t count(const std::string& key) {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<std::size_t>(std::count(attempts.begin(), attempts.end(), key));
    }
    std::vector<std::string> seen() {
        std::lock_guard<std::mutex> lock(mutex);
        return attempts;
    }
};

constexpr OwedSubscribes::Pace kQuick{1ms, 4ms};
// Longer than any test runs: only a device that answers again ends it.
constexpr OwedSubscribes::Pace kNever{std::chrono::hours(1), std::chrono::hours(1)};

} // namespace

TEST(OwedSubscribes, ASourceOwedManyTimesIsOneSubscribeMadeOnceItsDeviceAnswers) {
    Line line(kQuick);
    {
        std::lock_guard<std::mutex> lock(line.mutex);
        line.unanswered = {"a"};
    }
    for (int i = 0; i < 3; ++i) line.owe("desk", "a", true);
    EXPECT_EQ(line.owed->owed(), 1u);
    ASSERT_TRUE(eventually([&] { return line.count("a") >= 3; })) << "retried after each pause";
    line.answer("a");
    ASSERT_TRUE(eventually([&] { return line.owed->owed() == 0; }));
    const std::size_t made = line.count("a");
    line.owe("desk", "b"); // the device's next source, made as usual
    ASSERT_TRUE(eventually([&] { return line.owed->owed() == 0; }));
    EXPECT_EQ(line.count("a"), made);
    EXPECT_EQ(line.seen().back(), "b");
}

// One at a time per device, in the order owed; a device whose subscribe hangs holds up no other.
TEST(OwedSubscribes, EachDeviceIsAskedOneAtATimeAndAHungOneHoldsUpNoOther) {
    Line line(kQuick);
    {
        std::lock_guard<std::mutex> lock(line.mutex);
        line.held = {"desk a"};
    }
    line.owe("desk", "desk a");
    line.owe("desk", "desk b");
    ASSERT_TRUE(eventually([&] { return line.count("desk a") == 1; }));
    line.owe("router", "router a");
    ASSERT_TRUE(eventually([&] { return line.count("router a") == 1; })) << "held up by the desk";
    EXPECT_EQ(line.count("desk b"), 0u) << "a second subscribe while the desk's first is under way";
    line.release("desk a");
    ASSERT_TRUE(eventually([&] { return line.owed->owed() == 0; }));
    EXPECT_EQ(line.count("desk b"), 1u);
}

// After a device did not answer, its next subscribe waits out the pause, unless the device
// answers again meanwhile (its node came back, another subscribe on it worked).
TEST(OwedSubscribes, ADeviceThatAnswersAgainIsAskedAtOnce) {
    Line line(kNever);
    line.owe("desk", "a", true);
    line.owe("router", "r", true);
    line.owed->deviceAnswers("desk");
    ASSERT_TRUE(eventually([&] { return line.owed->owed() == 1; }));
    EXPECT_EQ(line.seen(), std::vector<std::string>{"a"});
    EXPECT_TRUE(line.owed->isOwed("r")) << "the router still waits out its pause";
}

// A source removed, or its whole node, owes nothing any more: what is left of its device's line
// goes on without it.
TEST(OwedSubscribes, ARemovedSourceOrNodeOwesNothing) {
    Line line(kNever);
    line.owe("desk", "a", true);
    line.owe("desk", "b", true);
    line.owe("router", "r", true);
    line.owed->drop("a");
    EXPECT_FALSE(line.owed->isOwed("a"));
    line.owed->dropDevice("router");
    EXPECT_FALSE(line.owed->isOwed("r"));
    EXPECT_EQ(line.owed->owed(), 1u);
    line.owed->deviceAnswers("desk");
    line.owed->deviceAnswers("router");
    ASSERT_TRUE(eventually([&] { return line.owed->owed() == 0; }));
    EXPECT_EQ(line.seen(), std::vector<std::string>{"b"});
}
