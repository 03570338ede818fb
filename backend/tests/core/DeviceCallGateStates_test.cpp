// How the device call gate's health follows what calls, checks and reconnects find, driven
// directly (no background check: the test plays the check's part).
#include "core/DeadlineRecord.h"
#include "core/DeviceCallGate.h"
#include "core/DeviceExchanges.h"
#include "support/HangDeadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tvq;
using namespace std::chrono_literals;

namespace gate_states {

const std::string kLate = "no answer within 5 s";

enum class Step {
    Answer,     // a call the device answers
    Miss,       // a call that misses its deadline
    Refused,    // a call the device would answer, which the gate refuses
    Check,      // the check finds the device answering
    CheckMiss,  // the check finds no answer
    StaleCheck, // a check that began before the last miss finds an answer
    Reconnect,  // the node connects again
};

// The gate after a step: 'H' healthy, 'S' suspect and checked on, 's' suspect with nothing left
// for the checks to find, 'F' failing with no trial open, 'T' failing with a trial open.
struct Expected {
    Step step;
    char after;
};

struct Case {
    const char* name;
    std::chrono::milliseconds trialSpacing;
    std::vector<Expected> steps;
};

char stateOf(const DeviceCallGate& gate) {
    switch (gate.health()) {
    case DeviceCallGate::Health::Healthy:
        return 'H';
    case DeviceCallGate::Health::Suspect:
        return gate.checksDone() ? 's' : 'S';
    case DeviceCallGate::Health::Failing:
        return gate.trialOpen() ? 'T' : 'F';
    }
    return '?';
}

void runCase(const Case& c, DeviceCallOrder order) {
    DeviceCallGate gate(c.trialSpacing);
    uint64_t beforeLastMiss = gate.checkStart();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Expected& e = c.steps[i];
        const std::string where = std::string(c.name) + ", step " + std::to_string(i + 1);
        switch (e.step) {
        case Step::Answer:
        case Step::Miss:
        case Step::Refused: {
            if (e.step == Step::Miss) beforeLastMiss = gate.checkStart();
            bool reached = false;
            std::string refusal;
            const bool ran = gate.run(order, [&] {
                reached = true;
                if (e.step == Step::Miss) noteMissedDeadline(kLate);
            }, refusal);
            EXPECT_EQ(ran, e.step != Step::Refused) << where;
            EXPECT_EQ(reached, ran) << where;
            EXPECT_EQ(refusal, ran ? "" : DeviceCallGate::failingText(kLate)) << where;
            break;
        }
        case Step::Check:
        case Step::CheckMiss:
            gate.noteChecked(e.step == Step::Check, gate.checkStart());
            break;
        case Step::StaleCheck:
            gate.noteChecked(true, beforeLastMiss);
            break;
        case Step::Reconnect:
            gate.noteReconnected();
            break;
        }
        EXPECT_EQ(stateOf(gate), e.after) << where;
    }
}

} // namespace gate_states

// A device is failing when, asked again, it still does not answer: a check's answer does not
// clear a call's miss, and only a call's answer (once failing: the trial's) makes it healthy.
TEST(DeviceCallGateStates, FollowCallsChecksAndReconnects) {
    using namespace gate_states;
    using S = Step;
    const Case cases[] = {
        {"one late answer, then an answer", 0ms, {{S::Miss, 'S'}, {S::Check, 's'}, {S::Answer, 'H'}}},
        {"a call that misses again while suspect, whatever the checks answered", 0ms,
         {{S::Miss, 'S'}, {S::Check, 's'}, {S::Check, 's'}, {S::Miss, 'F'}, {S::Refused, 'F'}}},
        {"silent: the check misses too", 0ms,
         {{S::Miss, 'S'}, {S::CheckMiss, 'F'}, {S::Refused, 'F'}, {S::CheckMiss, 'F'}, {S::Refused, 'F'}}},
        {"failing: a check's answer lets a trial through, whose answer heals", 0ms,
         {{S::Miss, 'S'}, {S::Miss, 'F'}, {S::Refused, 'F'}, {S::Check, 'T'}, {S::Answer, 'H'}, {S::Miss, 'S'}}},
        {"a trial that misses keeps it failing until a check answers again", 0ms,
         {{S::Miss, 'S'}, {S::Miss, 'F'}, {S::Check, 'T'}, {S::Miss, 'F'}, {S::Refused, 'F'}, {S::Check, 'T'},
          {S::Answer, 'H'}}},
        {"a check that began before the last miss opens no trial", 0ms,
         {{S::Miss, 'S'}, {S::Miss, 'F'}, {S::StaleCheck, 'F'}, {S::Refused, 'F'}}},
        {"a check that finds no answer closes the trial", 0ms,
         {{S::Miss, 'S'}, {S::Miss, 'F'}, {S::Check, 'T'}, {S::CheckMiss, 'F'}, {S::Refused, 'F'}}},
        {"a reconnect is as a check's answer", 0ms,
         {{S::Miss, 'S'}, {S::Reconnect, 's'}, {S::Miss, 'F'}, {S::Reconnect, 'T'}, {S::Answer, 'H'}}},
        {"no trial sooner than the spacing after the last miss", 1h,
         {{S::Miss, 'S'}, {S::Miss, 'F'}, {S::Check, 'F'}, {S::Refused, 'F'}}},
        {"a healthy device: checks and reconnects change nothing", 0ms,
         {{S::Check, 'H'}, {S::CheckMiss, 'H'}, {S::Reconnect, 'H'}, {S::Answer, 'H'}}},
    };
    for (const Case& c : cases) {
        runCase(c, DeviceCallOrder::SideBySide);
        runCase(c, DeviceCallOrder::OneAfterAnother);
    }
}

// One trial at a time: a caller that comes while it runs is not let through before its
// outcome, also at a kind that serialises its calls. The trial's answer lets it through; the
// trial's miss refuses it with the reason.
TEST(DeviceCallGateStates, AFailingDeviceLetsOneTrialThroughAtATime) {
    using namespace gate_states;
    for (const DeviceCallOrder order : {DeviceCallOrder::SideBySide, DeviceCallOrder::OneAfterAnother}) {
        for (const bool answers : {true, false}) {
            DeviceCallGate gate(0ms);
            std::string refusal;
            for (int i = 0; i < 2; ++i) gate.run(order, [] { noteMissedDeadline(kLate); }, refusal);
            gate.noteChecked(true, gate.checkStart());
            ASSERT_TRUE(gate.trialOpen());

            std::promise<void> entered;
            std::promise<void> release;
            auto trial = std::async(std::launch::async, [&] {
                std::string trialRefusal;
                return gate.run(order, [&] {
                    entered.set_value();
                    release.get_future().wait_for(test::kHangDeadline);
                    if (!answers) noteMissedDeadline(kLate);
                }, trialRefusal);
            });
            ASSERT_EQ(entered.get_future().wait_for(test::kHangDeadline), std::future_status::ready);
            EXPECT_FALSE(gate.trialOpen());
            std::atomic<bool> reached{false};
            auto waiting = std::async(std::launch::async, [&] {
                std::string waitingRefusal;
                const bool ran = gate.run(order, [&] { reached = true; }, waitingRefusal);
                return ran ? std::string("ran") : waitingRefusal;
            });
            EXPECT_FALSE(reached.load());

            release.set_value();
            EXPECT_TRUE(trial.get());
            EXPECT_EQ(waiting.get(), answers ? "ran" : DeviceCallGate::failingText(kLate));
            EXPECT_EQ(reached.load(), answers);
            EXPECT_EQ(gate.health(), answers ? DeviceCallGate::Health::Healthy : DeviceCallGate::Health::Failing);
        }
    }
}

// A trial that throws says nothing of the device: the next caller may try. While the service
// stops no trial starts.
TEST(DeviceCallGateStates, AThrowingTrialLeavesTheTrialOpenAndTheStopLetsNoneThrough) {
    using namespace gate_states;
    DeviceCallGate gate(0ms);
    std::string refusal;
    for (int i = 0; i < 2; ++i) gate.run(DeviceCallOrder::SideBySide, [] { noteMissedDeadline(kLate); }, refusal);
    gate.noteChecked(true, gate.checkStart());
    EXPECT_THROW(gate.run(DeviceCallOrder::SideBySide, [] { throw std::runtime_error("gone"); }, refusal),
                 std::runtime_error);
    EXPECT_TRUE(gate.trialOpen());

    DeviceExchanges::process().stopAll();
    bool reached = false;
    EXPECT_FALSE(gate.run(DeviceCallOrder::SideBySide, [&] { reached = true; }, refusal));
    EXPECT_EQ(refusal, DeviceCallGate::failingText(kLate));
    DeviceExchanges::process().resume();
    EXPECT_FALSE(reached);
    EXPECT_TRUE(gate.run(DeviceCallOrder::SideBySide, [&] { reached = true; }, refusal));
    EXPECT_TRUE(reached);
    EXPECT_EQ(gate.health(), DeviceCallGate::Health::Healthy);
}
