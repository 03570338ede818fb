#include "core/CallerWaitDeadline.h"
#include "core/DeviceCallGate.h"
#include "core/DeviceCallProbes.h"
#include "core/DeviceExchanges.h"
#include "core/GatedDeviceCalls.h"
#include "core/StubNode.h"
#include "core/DeadlineRecord.h"
#include "support/HangDeadline.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tvq;

namespace {

using namespace std::chrono_literals;

// What the test waits for: named events and how often they happened.
class Events {
public:
    void note(const std::string& name) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++counts_[name];
        }
        changed_.notify_all();
    }
    // True once `name` happened `times` times; false only when a hang ran out the deadline.
    bool waitFor(const std::string& name, int times = 1) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, test::kHangDeadline, [&] { return counts_[name] >= times; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, int> counts_;
};

// Waits for a state that other threads bring about (a caller queued); false only on a hang.
bool waitUntil(const std::function<bool()>& reached) {
    const auto until = std::chrono::steady_clock::now() + test::kHangDeadline;
    while (!reached()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A device that does what the test says for each value written: "miss" misses its exchange
// deadline (as a kind's exchange does when the device stays silent), "hold…" waits until the
// test releases it (a slow exchange), anything else answers at once. Every value that reached
// the device is kept in order.
class ScriptedNode : public StubNode {
public:
    explicit ScriptedNode(DeviceCallOrder order = DeviceCallOrder::SideBySide)
        : StubNode("dev", "dev", "127.0.0.1", 1, "", &Poco::Logger::get("DeviceCallGateTest")), order_(order) {}
    std::string type() const override { return "scripted"; }
    std::string displayName() const override { return "Scripted"; }
    NodeTransport transport() const override { return Tcp; }
    DeviceCallOrder deviceCallOrder() const override { return order_; }

    bool set(const std::string&, const std::string& value) override {
        int inside = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            reached_.push_back(value);
            inside = ++inside_;
            mostInside_ = std::max(mostInside_, inside);
        }
        events.note("entered " + value);
        events.note("entered");
        bool answered = true;
        if (value.rfind("hold", 0) == 0) answered = released_.wait_for(test::kHangDeadline) == std::future_status::ready;
        if (value == "miss" || value == "hold miss") answered = missDeadline();
        if (onSet) answered = onSet(value) && answered;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --inside_;
        }
        return answered;
    }
    Poco::JSON::Object::Ptr action(const std::string& path, const std::string& value) override {
        Poco::JSON::Object::Ptr answer = new Poco::JSON::Object;
        answer->set("ok", set(path, value));
        return answer;
    }

    void release() { release_.set_value(); }
    void reconnected() {
        setState(Connecting);
        setState(Connected);
    }
    std::vector<std::string> reached() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return reached_;
    }
    int mostInside() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return mostInside_;
    }

    Events events;
    std::function<bool(const std::string&)> onSet; // set before the first call

private:
    // As the exchange plumbing does when a deadline passes (nodes/common tests the real ones).
    static bool missDeadline() {
        noteMissedDeadline("no complete reply within 0 s");
        return false;
    }

    const DeviceCallOrder order_;
    mutable std::mutex mutex_;
    std::vector<std::string> reached_;
    int inside_ = 0;
    int mostInside_ = 0;
    std::promise<void> release_;
    std::shared_future<void> released_{release_.get_future().share()};
};

const std::string kMissed = "no complete reply within 0 s";

struct Outcome {
    bool sent = false;
    std::string refusal;
};

std::future<Outcome> setAsync(ScriptedNode& node, const std::string& value) {
    return std::async(std::launch::async, [&node, value] {
        Outcome outcome;
        outcome.sent = gatedSet(node, "/x", value, outcome.refusal);
        return outcome;
    });
}

} // namespace

TEST(DeviceCallGate, SaysWhyItRefusesACall) {
    EXPECT_EQ(DeviceCallGate::failingText("no complete reply within 5 s"),
              "the device is failing: no complete reply within 5 s; calls resume once it answers again");
    EXPECT_EQ(DeviceCallGate::turnWaitText(5000ms), "no turn at the device within 5 s; try again shortly");
    EXPECT_EQ(DeviceCallGate::turnWaitText(2500ms), "no turn at the device within 2.5 s; try again shortly");
}

// A healthy device that takes its time gets every call of a burst, all at once: each call here
// waits until all eight are at the device, which only calls that run side by side ever reach.
TEST(DeviceCallGate, AHealthySlowDeviceGetsEveryCallSideBySide) {
    constexpr int kCallers = 8;
    ScriptedNode node;
    node.onSet = [&](const std::string&) { return node.events.waitFor("entered", kCallers); };
    std::vector<std::future<Outcome>> sets;
    std::vector<std::future<Poco::JSON::Object::Ptr>> actions;
    for (int i = 0; i < kCallers / 2; ++i) {
        sets.push_back(setAsync(node, "s" + std::to_string(i)));
        actions.push_back(std::async(std::launch::async, [&node, i] {
            bool refused = true;
            auto answer = gatedAction(node, "/x", "a" + std::to_string(i), &refused);
            EXPECT_FALSE(refused);
            return answer;
        }));
    }
    for (auto& set : sets) {
        const Outcome outcome = set.get();
        EXPECT_TRUE(outcome.sent);
        EXPECT_EQ(outcome.refusal, "");
    }
    for (auto& action : actions) EXPECT_TRUE(action.get()->getValue<bool>("ok"));
    EXPECT_EQ(node.reached().size(), static_cast<std::size_t>(kCallers));
    EXPECT_EQ(node.mostInside(), kCallers);
}

// A kind that serialises its exchanges gets them one at a time, in the order the callers came,
// every one of them, however long the first one takes.
TEST(DeviceCallGate, OneAfterAnotherKeepsTheOrderAndRunsEveryCall) {
    ScriptedNode node(DeviceCallOrder::OneAfterAnother);
    DeviceCallGate& gate = *node.callGate();
    std::vector<std::future<Outcome>> calls;
    calls.push_back(setAsync(node, "hold 0"));
    ASSERT_TRUE(node.events.waitFor("entered hold 0"));
    for (int i = 1; i <= 5; ++i) {
        calls.push_back(setAsync(node, std::to_string(i)));
        ASSERT_TRUE(waitUntil([&] { return gate.queued() == static_cast<std::size_t>(i); }));
    }
    node.release();
    for (auto& call : calls) {
        const Outcome outcome = call.get();
        EXPECT_TRUE(outcome.sent);
        EXPECT_EQ(outcome.refusal, "");
    }
    EXPECT_EQ(node.reached(), (std::vector<std::string>{"hold 0", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(node.mostInside(), 1);
}

// What a background probe found, and how often it was asked. Declared before the node it
// probes, so it outlives the gate (whose end waits for a probe in flight).
class ScriptedProbe {
public:
    // Answers from the `from`-th probe on (1 = the first); 0: never.
    explicit ScriptedProbe(int from) : from_(from) {}
    bool ask() {
        const int n = ++asked_;
        events.note("probed");
        const int from = from_.load();
        return from > 0 && n >= from;
    }
    // Answers from the next probe on.
    void answerFromNowOn() { from_ = asked_.load() + 1; }
    int asked() const { return asked_.load(); }
    Events events;

private:
    std::atomic<int> from_;
    std::atomic<int> asked_{0};
};

// A probe whose answer the test decides: it waits until the test says how the device answers.
class HeldProbe {
public:
    bool ask() {
        std::unique_lock<std::mutex> lock(mutex_);
        ++asked_;
        changed_.notify_all();
        const uint64_t mine = asked_;
        changed_.wait_for(lock, test::kHangDeadline, [&] { return released_ >= mine; });
        return answers_;
    }
    // True once the probe was asked `times` times; false only on a hang.
    bool waitAsked(uint64_t times) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, test::kHangDeadline, [&] { return asked_ >= times; });
    }
    // Lets every probe asked so far end, with this answer (and those after it, at once).
    void answer(bool answers) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_ = answers;
        released_ = ~uint64_t{0};
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t asked_ = 0;
    uint64_t released_ = 0;
    bool answers_ = false;
};

// One missed deadline makes the device suspect, not failing: the check asks it at once, and
// calls meanwhile run as ordinary calls. Only when the check gets no answer either is the device
// failing: every caller is then refused at once with the reason, no caller's write spent on a
// trial, until a check finds it answering; then one call goes through, and its answer heals.
TEST(DeviceCallGate, AMissMakesTheDeviceSuspectAndOnlyAnEmptyCheckMakesItFailing) {
    HeldProbe probe;
    ScriptedNode node;
    DeviceCallGate& gate = *node.callGate();
    gate.setProbe([&probe] { return probe.ask(); });
    std::string refusal;
    EXPECT_FALSE(gatedSet(node, "/x", "miss", refusal));
    EXPECT_EQ(refusal, ""); // the call ran: the node's own answer
    ASSERT_TRUE(probe.waitAsked(1)); // at once, not after a pause
    EXPECT_EQ(gate.health(), DeviceCallGate::Health::Suspect);
    EXPECT_EQ(gate.missReason(), kMissed);
    EXPECT_EQ(gate.failingReason(), "");

    probe.answer(false);
    ASSERT_TRUE(waitUntil([&] { return gate.failing(); }));
    EXPECT_EQ(gate.failingReason(), kMissed);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(gatedSet(node, "/x", "refused", refusal));
        EXPECT_EQ(refusal, DeviceCallGate::failingText(kMissed));
    }
    bool refused = false;
    const auto answer = gatedAction(node, "/x", "refused too", &refused);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(answer->getValue<bool>("ok"));
    EXPECT_EQ(answer->getValue<std::string>("error"), DeviceCallGate::failingText(kMissed));

    probe.answer(true);
    ASSERT_TRUE(waitUntil([&] { return gate.trialOpen(); }));
    EXPECT_TRUE(gatedSet(node, "/x", "after", refusal));
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(gate.health(), DeviceCallGate::Health::Healthy);
    EXPECT_EQ(gate.failingReason(), "");
    EXPECT_EQ(node.reached(), (std::vector<std::string>{"miss", "after"}));
    ASSERT_TRUE(waitUntil([] { return DeviceCallProbes::process().watched() == 0; }));
}

// While the device is suspect, calls run with their own deadline: the first answer makes it
// healthy, and a check that finds no answer afterwards does not undo that.
TEST(DeviceCallGate, ASuspectDeviceThatAnswersACallIsHealthy) {
    HeldProbe probe;
    ScriptedNode node;
    DeviceCallGate& gate = *node.callGate();
    gate.setProbe([&probe] { return probe.ask(); });
    std::string refusal;
    EXPECT_FALSE(gatedSet(node, "/x", "miss", refusal));
    ASSERT_TRUE(probe.waitAsked(1));
    EXPECT_TRUE(gatedSet(node, "/x", "meanwhile", refusal));
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(gate.health(), DeviceCallGate::Health::Healthy);
    probe.answer(false);
    ASSERT_TRUE(waitUntil([] { return DeviceCallProbes::process().watched() == 0; }));
    EXPECT_EQ(gate.health(), DeviceCallGate::Health::Healthy);
    EXPECT_TRUE(gatedSet(node, "/x", "after", refusal));
    EXPECT_EQ(node.reached(), (std::vector<std::string>{"miss", "meanwhile", "after"}));
}

// Asked again and still no answer: a call that began while the device was suspect and missed
// too makes it failing without waiting for the check. Calls that were under way when it turned
// suspect tell nothing new: their misses leave it suspect.
TEST(DeviceCallGate, ASecondMissWhileSuspectMakesTheDeviceFailing) {
    HeldProbe probe;
    ScriptedNode node;
    DeviceCallGate& gate = *node.callGate();
    gate.setProbe([&probe] { return probe.ask(); });
    auto underWay = setAsync(node, "hold miss");
    ASSERT_TRUE(node.events.waitFor("entered hold miss"));
    std::string refusal;
    EXPECT_FALSE(gatedSet(node, "/x", "miss", refusal));
    ASSERT_TRUE(probe.waitAsked(1));
    node.release();
    EXPECT_FALSE(underWay.get().sent);
    EXPECT_EQ(gate.health(), DeviceCallGate::Health::Suspect);

    EXPECT_FALSE(gatedSet(node, "/x", "miss", refusal));
    EXPECT_EQ(refusal, "");
    EXPECT_TRUE(gate.failing());
    EXPECT_FALSE(gatedSet(node, "/x", "refused", refusal));
    EXPECT_EQ(refusal, DeviceCallGate::failingText(kMissed));
    probe.answer(true);
    ASSERT_TRUE(waitUntil([&] { return gate.trialOpen(); }));
    EXPECT_TRUE(gatedSet(node, "/x", "trial", refusal));
    EXPECT_FALSE(gate.failing());
    ASSERT_TRUE(waitUntil([] { return DeviceCallProbes::process().watched() == 0; }));
}

// Suspect devices are checked side by side: two whose checks hang (silent devices) never hold
// up the check of a third, which finds it answering (its next call tells the rest).
TEST(DeviceCallGate, FailingDevicesAreCheckedSideBySide) {
    HeldProbe silent;
    std::atomic<int> answered{0};
    {
        ScriptedNode first, second, third;
        first.callGate()->setProbe([&silent] { return silent.ask(); });
        second.callGate()->setProbe([&silent] { return silent.ask(); });
        third.callGate()->setProbe([&answered] {
            ++answered;
            return true;
        });
        std::string refusal;
        for (ScriptedNode* node : {&first, &second}) EXPECT_FALSE(gatedSet(*node, "/x", "miss", refusal));
        ASSERT_TRUE(silent.waitAsked(2));
        EXPECT_FALSE(gatedSet(third, "/x", "miss", refusal));
        ASSERT_TRUE(waitUntil([&] { return third.callGate()->checksDone(); }));
        EXPECT_EQ(answered.load(), 1);
        EXPECT_FALSE(first.callGate()->checksDone());
        EXPECT_FALSE(second.callGate()->checksDone());
        EXPECT_TRUE(gatedSet(third, "/x", "after", refusal));
        EXPECT_EQ(third.callGate()->health(), DeviceCallGate::Health::Healthy);
        silent.answer(true);
        ASSERT_TRUE(waitUntil([&] { return !first.callGate()->failing() && !second.callGate()->failing(); }));
    }
    ASSERT_TRUE(waitUntil([] { return DeviceCallProbes::process().watched() == 0; }));
}

// A probe that finds no answer leaves the device failing; it is asked again, a second apart.
TEST(DeviceCallGate, AProbeWithoutAnAnswerLeavesTheDeviceFailing) {
    ScriptedProbe probe(0);
    ScriptedNode node;
    DeviceCallGate& gate = *node.callGate();
    gate.setProbe([&probe] { return probe.ask(); });
    std::string refusal;
    EXPECT_FALSE(gatedSet(node, "/x", "miss", refusal));
    ASSERT_TRUE(probe.events.waitFor("probed", 2));
    EXPECT_TRUE(gate.failing());
    EXPECT_FALSE(gatedSet(node, "/x", "refused", refusal));
    EXPECT_EQ(refusal, DeviceCallGate::failingText(kMissed));
    EXPECT_EQ(node.reached(), std::vector<std::string>{"miss"});
    // Once a check answers, a trial call heals the device; the probes then stop.
    probe.answerFromNowOn();
    ASSERT_TRUE(waitUntil([&] { return gate.trialOpen(); }));
    EXPECT_TRUE(gatedSet(node, "/x", "after", refusal));
    ASSERT_TRUE(waitUntil([] { return DeviceCallProbes::process().watched() == 0; }));
}

// The stop ends a probe's exchange in flight, and the gate stays failing; once the service runs
// on, the next probe's answer makes the device healthy. A gate that goes away leaves the probes.
TEST(DeviceCallGate, TheStopEndsTheProbeInFlight) {
    Events probes;
    std::atomic<bool> answers{false};
    {
        ScriptedNode node;
        DeviceCallGate& gate = *node.callGate();
        gate.setProbe([&] {
            if (answers.load()) return true;
            // A probe's exchange with a silent device, ended only by the stop.
            std::promise<void> aborted;
            DeviceExchanges::Registration exchange(DeviceExchanges::process(), [&] { aborted.set_value(); });
            probes.note("asking");
            const bool ended = aborted.get_future().wait_for(test::kHangDeadline) == std::future_status::ready;
            probes.note(ended ? "ended by the stop" : "hung");
            return false;
        });
        std::string refusal;
        EXPECT_FALSE(gatedSet(node, "/x", "miss", refusal));
        ASSERT_TRUE(probes.waitFor("asking"));
        DeviceExchanges::process().stopAll();
        ASSERT_TRUE(probes.waitFor("ended by the stop"));
        // The check found no answer: the suspect device is failing now.
        ASSERT_TRUE(waitUntil([&] { return gate.failing(); }));
        EXPECT_FALSE(gatedSet(node, "/x", "while stopping", refusal));
        EXPECT_EQ(refusal, DeviceCallGate::failingText(kMissed));
        answers = true;
        DeviceExchanges::process().resume();
        ASSERT_TRUE(waitUntil([&] { return gate.trialOpen(); }));
        EXPECT_TRUE(gatedSet(node, "/x", "after", refusal));
        EXPECT_FALSE(gate.failing());
        EXPECT_EQ(node.reached(), (std::vector<std::string>{"miss", "after"}));
    }
    ASSERT_TRUE(waitUntil([] { return DeviceCallProbes::process().watched() == 0; }));
}

// A caller with a wait bound (an HTTP worker) waits for its turn at most until then and is
// told why; a caller without one waits as long as the turn takes.
TEST(DeviceCallGate, AQueuedCallersWaitEndsAtItsDeadline) {
    ScriptedNode node(DeviceCallOrder::OneAfterAnother);
    DeviceCallGate& gate = *node.callGate();
    auto first = setAsync(node, "hold");
    ASSERT_TRUE(node.events.waitFor("entered hold"));
    auto patient = setAsync(node, "patient");
    ASSERT_TRUE(waitUntil([&] { return gate.queued() == 1; }));
    auto bounded = std::async(std::launch::async, [&node] {
        CallerWaitBoundScope bound(200ms);
        Outcome outcome;
        outcome.sent = gatedSet(node, "/x", "bounded", outcome.refusal);
        return outcome;
    });
    const Outcome outcome = bounded.get();
    EXPECT_FALSE(outcome.sent);
    EXPECT_EQ(outcome.refusal, DeviceCallGate::turnWaitText(200ms));
    EXPECT_EQ(gate.queued(), 1u);
    node.release();
    EXPECT_TRUE(first.get().sent);
    EXPECT_TRUE(patient.get().sent);
    EXPECT_EQ(node.reached(), (std::vector<std::string>{"hold", "patient"}));
}

// A healthy call keeps no state behind: an exchange that outlives its call marks that call's
// record only, never the next call's on the same thread.
TEST(DeviceCallGate, AnExchangeThatOutlivesItsCallMarksOnlyItsOwnCall) {
    ScriptedNode node;
    std::shared_ptr<DeadlineRecord> kept;
    node.onSet = [&](const std::string& value) {
        if (value == "keep") kept = currentDeadlineRecord();
        return true;
    };
    std::string refusal;
    EXPECT_TRUE(gatedSet(node, "/x", "keep", refusal));
    ASSERT_TRUE(kept);
    for (int i = 0; i < 3; ++i) {
        node.onSet = [&](const std::string&) {
            kept->markMissed("late");
            return true;
        };
        EXPECT_TRUE(gatedSet(node, "/x", "next", refusal));
    }
    EXPECT_EQ(node.callGate()->failingReason(), "");
    EXPECT_TRUE(kept->missed());
}

// Callers queued behind a call that missed its deadline run as ordinary calls, in order: a
// device that answered once late loses no write and ends at the last value.
TEST(DeviceCallGate, CallersQueuedBehindALateCallRunInOrder) {
    HeldProbe probe;
    ScriptedNode node(DeviceCallOrder::OneAfterAnother);
    DeviceCallGate& gate = *node.callGate();
    gate.setProbe([&probe] { return probe.ask(); });
    auto first = setAsync(node, "hold miss");
    ASSERT_TRUE(node.events.waitFor("entered hold miss"));
    std::vector<std::future<Outcome>> queued;
    for (int i = 2; i <= 5; ++i) {
        queued.push_back(setAsync(node, std::to_string(i)));
        ASSERT_TRUE(waitUntil([&] { return gate.queued() == static_cast<std::size_t>(i - 1); }));
    }
    node.release();
    EXPECT_FALSE(first.get().sent);
    for (auto& call : queued) {
        const Outcome outcome = call.get();
        EXPECT_TRUE(outcome.sent);
        EXPECT_EQ(outcome.refusal, "");
    }
    EXPECT_EQ(node.reached(), (std::vector<std::string>{"hold miss", "2", "3", "4", "5"}));
    EXPECT_EQ(gate.health(), DeviceCallGate::Health::Healthy);
    probe.answer(false);
    ASSERT_TRUE(waitUntil([] { return DeviceCallProbes::process().watched() == 0; }));
    EXPECT_EQ(gate.health(), DeviceCallGate::Health::Healthy);
}

// When the next caller in line misses too, the device is failing, and the callers still queued
// are refused at once rather than each waiting its turn to miss.
TEST(DeviceCallGate, QueuedCallersAreRefusedOnceTheNextCallMissesToo) {
    ScriptedNode node(DeviceCallOrder::OneAfterAnother);
    DeviceCallGate& gate = *node.callGate();
    auto first = setAsync(node, "hold miss");
    ASSERT_TRUE(node.events.waitFor("entered hold miss"));
    auto second = setAsync(node, "miss");
    ASSERT_TRUE(waitUntil([&] { return gate.queued() == 1; }));
    auto third = setAsync(node, "3");
    ASSERT_TRUE(waitUntil([&] { return gate.queued() == 2; }));
    auto fourth = setAsync(node, "4");
    ASSERT_TRUE(waitUntil([&] { return gate.queued() == 3; }));
    node.release();
    EXPECT_FALSE(first.get().sent);
    EXPECT_FALSE(second.get().sent);
    for (auto* queued : {&third, &fourth}) {
        const Outcome outcome = queued->get();
        EXPECT_FALSE(outcome.sent);
        EXPECT_EQ(outcome.refusal, DeviceCallGate::failingText(kMissed));
    }
    EXPECT_EQ(node.reached(), (std::vector<std::string>{"hold miss", "miss"}));
    EXPECT_EQ(gate.queued(), 0u);
    node.reconnected();
}

// The service's stop ends the waits of queued callers at once, while the call at the device
// still runs.
TEST(DeviceCallGate, TheStopEndsQueuedWaitsAtOnce) {
    ScriptedNode node(DeviceCallOrder::OneAfterAnother);
    DeviceCallGate& gate = *node.callGate();
    auto first = setAsync(node, "hold");
    ASSERT_TRUE(node.events.waitFor("entered hold"));
    auto second = setAsync(node, "2");
    auto third = setAsync(node, "3");
    ASSERT_TRUE(waitUntil([&] { return gate.queued() == 2; }));
    DeviceExchanges::process().stopAll();
    for (auto* queued : {&second, &third}) {
        const Outcome outcome = queued->get();
        EXPECT_FALSE(outcome.sent);
        EXPECT_EQ(outcome.refusal, DeviceExchanges::stoppingText());
    }
    std::string refusal;
    EXPECT_FALSE(gatedSet(node, "/x", "later", refusal));
    EXPECT_EQ(refusal, DeviceExchanges::stoppingText());
    DeviceExchanges::process().resume();
    node.release();
    EXPECT_TRUE(first.get().sent);
    EXPECT_EQ(node.reached(), std::vector<std::string>{"hold"});
}

// A stop that comes just as a queued caller's turn comes (or as it finds the stop) ends both the
// stop and the caller: the caller gives the gate back before it leaves the stop's registry, whose
// stop wakes callers through the gate. Many rounds, since the two meet at a moment each time.
TEST(DeviceCallGate, AStopAsAQueuedCallersTurnComesEndsBoth) {
    for (int round = 0; round < 300; ++round) {
        ScriptedNode node(DeviceCallOrder::OneAfterAnother);
        auto first = setAsync(node, "hold");
        ASSERT_TRUE(node.events.waitFor("entered hold"));
        auto second = setAsync(node, "2");
        ASSERT_TRUE(waitUntil([&] { return node.callGate()->queued() == 1; }));
        // Detached, so that a stop that hangs fails the test instead of holding it.
        auto stopped = std::make_shared<std::promise<void>>();
        auto stopEnded = stopped->get_future();
        std::thread([stopped] {
            DeviceExchanges::process().stopAll();
            stopped->set_value();
        }).detach();
        node.release();
        ASSERT_EQ(stopEnded.wait_for(test::kHangDeadline), std::future_status::ready) << "the stop hung in round " << round;
        ASSERT_EQ(second.wait_for(test::kHangDeadline), std::future_status::ready) << "the caller hung in round " << round;
        first.get();
        second.get();
        DeviceExchanges::process().resume();
    }
}

// Exceptions of the node reach the caller, and the gate is free again after them.
TEST(DeviceCallGate, AThrowingCallLeavesTheGateFree) {
    ScriptedNode node(DeviceCallOrder::OneAfterAnother);
    node.onSet = [](const std::string& value) -> bool {
        if (value == "throw") throw Poco::IOException("device gone");
        return true;
    };
    std::string refusal;
    EXPECT_THROW(gatedSet(node, "/x", "throw", refusal), Poco::IOException);
    EXPECT_TRUE(gatedSet(node, "/x", "after", refusal));
    EXPECT_EQ(node.callGate()->failingReason(), "");
}

// The exchange plumbing tells the gate without the kind checking anything: here the deadline
// watch ending a registration (nodes/common tests the deadline socket and the exchange deadline).
TEST(DeviceCallGate, TheDeadlineWatchTellsTheGate) {
    {
        ScriptedNode node;
        DeviceExchanges registry;
        node.onSet = [&](const std::string&) {
            std::promise<void> aborted;
            DeviceExchanges::Registration exchange(registry, [&] { aborted.set_value(); },
                                                   std::chrono::steady_clock::now());
            return aborted.get_future().wait_for(test::kHangDeadline) != std::future_status::ready;
        };
        std::string refusal;
        EXPECT_FALSE(gatedSet(node, "/x", "watched", refusal));
        EXPECT_EQ(node.callGate()->missReason(), "the exchange passed its deadline");
    }
}

// The same exchanges on a node's own thread (no gated call) mark nothing.
TEST(DeviceCallGate, ExchangesOutsideAGatedCallMarkNothing) {
    ScriptedNode node;
    EXPECT_FALSE(node.set("/x", "miss"));
    std::string refusal;
    EXPECT_TRUE(gatedSet(node, "/x", "after", refusal));
    EXPECT_EQ(node.callGate()->failingReason(), "");
}

// A reconnect says the device answers, as its check does, not that it answers its calls: a
// suspect device stays suspect, and calls reach it side by side meanwhile; a call's answer
// heals it.
TEST(DeviceCallGate, AReconnectLeavesASuspectDeviceToItsCalls) {
    ScriptedNode node;
    std::string refusal;
    EXPECT_FALSE(gatedSet(node, "/x", "miss", refusal));
    ASSERT_EQ(node.callGate()->missReason(), kMissed);
    node.reconnected();
    EXPECT_EQ(node.callGate()->missReason(), kMissed);
    EXPECT_TRUE(node.callGate()->checksDone());
    auto held = setAsync(node, "hold");
    ASSERT_TRUE(node.events.waitFor("entered hold"));
    EXPECT_TRUE(gatedSet(node, "/x", "beside", refusal));
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(node.callGate()->missReason(), "");
    node.release();
    EXPECT_TRUE(held.get().sent);
}

// Kinds that write locally have no gate: their calls go straight through.
TEST(DeviceCallGate, ANodeWithoutAGateIsCalledDirectly) {
    class LocalNode : public ScriptedNode {
    public:
        DeviceCallGate* callGate() override { return nullptr; }
    };
    LocalNode node;
    std::string refusal;
    EXPECT_FALSE(gatedSet(node, "/x", "miss", refusal));
    EXPECT_FALSE(gatedSet(node, "/x", "miss", refusal));
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(node.reached().size(), 2u);
}
