/*
 * Steps a login throttle through lock-outs, holds and forgetting on a clock the tests move by
 * hand, so nothing here sleeps. Wrong passwords go in through failed() and refusals for lack of
 * room through refusedBusy(); retryAfter() then tells the seconds of a lock-out and heldOff()
 * those of a hold. Both feed the rank that decides who stands behind whom, but a right password
 * clears only the wrong ones. The last tests fill the table past its size and check what is kept,
 * what is forgotten and who is told.
 */
#include "service/sessions/LoginThrottle.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tvq {
namespace {

using namespace std::chrono_literals;

class LoginThrottleTest : public ::testing::Test {
protected:
    // Declared before throttle_, whose clock reads it: members are built in this order, so the
    // time is set before the throttle could ask for it.
    LoginThrottle::Clock::time_point now_{LoginThrottle::Clock::now()};
    LoginThrottle throttle_{[this] { return now_; }};
    const Poco::Net::IPAddress a_{"10.1.2.3"};
    const Poco::Net::IPAddress b_{"10.1.2.4"};
};

TEST_F(LoginThrottleTest, LockOutsDoubleUpToAMinute)
{
    for (int i = 0; i < LoginThrottle::kFreeFailures; ++i) {
        EXPECT_EQ(throttle_.failed(a_), 0) << "failure " << i + 1 << " is free";
        EXPECT_EQ(throttle_.retryAfter(a_), 0);
    }
    // Each further failure doubles the lock-out until 64 would be next, where it stays at 60.
    const int expected[] = {1, 2, 4, 8, 16, 32, 60, 60, 60};
    for (int seconds : expected) {
        EXPECT_EQ(throttle_.failed(a_), seconds);
        EXPECT_EQ(throttle_.retryAfter(a_), seconds);
        EXPECT_EQ(throttle_.retryAfter(b_), 0) << "other addresses are not held up";
        // With one millisecond left the answer is still 1 and not 0, so a client that waits the
        // seconds it was told is never too soon.
        now_ += std::chrono::seconds(seconds) - 1ms;
        EXPECT_EQ(throttle_.retryAfter(a_), 1) << "rounded up";
        now_ += 1ms;
        EXPECT_EQ(throttle_.retryAfter(a_), 0);
    }
}

TEST_F(LoginThrottleTest, SuccessResets)
{
    // The <= makes one failure more than the free ones, which is the first to lock out.
    for (int i = 0; i <= LoginThrottle::kFreeFailures; ++i)
        throttle_.failed(a_);
    EXPECT_GT(throttle_.retryAfter(a_), 0);
    throttle_.succeeded(a_);
    EXPECT_EQ(throttle_.retryAfter(a_), 0);
    EXPECT_EQ(throttle_.failed(a_), 0) << "counting starts again";
}

TEST_F(LoginThrottleTest, AQuietQuarterHourForgets)
{
    // Three failures past the free ones, so the lock-out stands at 4 seconds.
    for (int i = 0; i <= LoginThrottle::kFreeFailures + 2; ++i)
        throttle_.failed(a_);
    now_ += LoginThrottle::kForgetAfter;
    EXPECT_EQ(throttle_.retryAfter(a_), 0);
    // Had only the lock-out run out, this failure would give 8 seconds; 0 shows that the count
    // itself is gone.
    EXPECT_EQ(throttle_.failed(a_), 0);
}

TEST_F(LoginThrottleTest, ManyAddressesStayBounded)
{
    // A locked-out address keeps its lock while others come and go.
    for (int i = 0; i <= LoginThrottle::kFreeFailures; ++i)
        throttle_.failed(a_);
    for (std::size_t i = 0; i < LoginThrottle::kMaxAddresses + 100; ++i) {
        now_ += 100us; // all within the one-second lock-out
        // Every i gives another address: 503 becomes 10.200.2.3.
        throttle_.failed(Poco::Net::IPAddress("10.200." + std::to_string(i / 250) + "." + std::to_string(i % 250)));
    }
    EXPECT_GT(throttle_.retryAfter(a_), 0);
}

TEST_F(LoginThrottleTest, ARefusalHoldsTheClientOffAndImpatienceOrAWrongPasswordRanksItBack)
{
    const std::string guesser = "client 10.9.0.5 via 10.77.0.1";
    const std::string user = "client 10.9.0.6 via 10.77.0.1";
    EXPECT_EQ(throttle_.rank(guesser), 0);
    EXPECT_EQ(throttle_.refusedBusy(guesser, 1s), 1);
    // The numbers fit twice the rank, plus one while held off: 0 and held gives 1, then one wrong
    // password and held gives 3.
    EXPECT_EQ(throttle_.lineRank(guesser), 1) << "told to come back: behind those that were not";
    throttle_.failed(guesser);
    EXPECT_EQ(throttle_.lineRank(guesser), 3) << "and a wrong password behind all of those";
    EXPECT_EQ(throttle_.rank(guesser), 1) << "wrong passwords count, refusals do not";
    EXPECT_EQ(throttle_.failures(guesser), 1);
    EXPECT_EQ(throttle_.heldOff(guesser), 1);
    EXPECT_EQ(throttle_.rank(guesser), 1) << "a try within the burst's grace is no early one";
    now_ += LoginThrottle::kBurstGrace;
    // The hold began at the first refusal. This one starts no new hold but answers with what is
    // left of it, rounded up to a second.
    EXPECT_EQ(throttle_.refusedBusy(guesser, 1s), 1) << "one hold at a time: told when it ends";
    EXPECT_TRUE(throttle_.early(guesser));
    // Asking heldOff() stands for a try and is what counts it as early, while early() above only
    // looks.
    EXPECT_EQ(throttle_.heldOff(guesser), 1);
    EXPECT_EQ(throttle_.retryAfter(guesser), 0) << "held off, not locked out";
    // One for the wrong password and one for the early try.
    EXPECT_EQ(throttle_.rank(guesser), 2) << "a try while held off counts";
    EXPECT_EQ(throttle_.failures(guesser), 1);
    EXPECT_EQ(throttle_.rank(user), 0) << "another client behind the same proxy";
    EXPECT_EQ(throttle_.heldOff(user), 0);
    // Now exactly one second after the first refusal.
    now_ += 1s - LoginThrottle::kBurstGrace;
    EXPECT_EQ(throttle_.heldOff(guesser), 0) << "the hold was not stretched by the refusal within it";
    EXPECT_FALSE(throttle_.early(guesser));
    throttle_.succeeded(guesser);
    EXPECT_EQ(throttle_.failures(guesser), 0) << "a right password clears the wrong ones";
    EXPECT_EQ(throttle_.rank(guesser), 1) << "but not the try that ignored Retry-After";
    throttle_.countEarly(user);
    EXPECT_EQ(throttle_.rank(user), 1) << "one of its browsers came back early";
}

// An office's browsers, each told when its hold ends, come back then although another of them
// began a newer hold meanwhile; a browser that comes back sooner is early, and its refusal owes it
// no return.
TEST_F(LoginThrottleTest, BrowsersComingBackAtTheirOwnRetryAfterAreNotEarlyAcrossHolds)
{
    const std::string office = "10.20.30.40";
    EXPECT_EQ(throttle_.refusedBusy(office, 1s), 1);          // browser A: hold 0 .. 1 s
    now_ += 300ms;
    EXPECT_EQ(throttle_.heldOff(office), 1);                  // browser C, in the burst
    EXPECT_EQ(throttle_.refusedBusy(office, 1s), 1);          // C: back at 1.3 s
    now_ += 700ms;
    EXPECT_EQ(throttle_.heldOff(office), 0) << "A is back as the hold ends";
    EXPECT_EQ(throttle_.refusedBusy(office, 1s), 1);          // A again: hold 1 .. 2 s
    now_ += 600ms;
    // At 1.6 s this try uses up the return C was owed since 1.3 s, so it is not counted although a
    // hold is running.
    EXPECT_EQ(throttle_.heldOff(office), 1);                  // C, 0.6 s into A's newer hold
    EXPECT_EQ(throttle_.rank(office), 0) << "C came back when it was told";
    EXPECT_EQ(throttle_.refusedBusy(office, 1s), 1);          // C: back at 2.6 s
    now_ += 100ms;
    // At 1.7 s the returns still owed are due at 2 s and 2.6 s, so this try matches neither and
    // counts as early.
    EXPECT_EQ(throttle_.heldOff(office), 1);                  // a try nobody was told to make yet
    EXPECT_EQ(throttle_.rank(office), 1);
    throttle_.refusedBusy(office, 1s);                        // owes the early try nothing
    now_ += 100ms;
    EXPECT_TRUE(throttle_.early(office)) << "only the refusals of tries that waited owe a return";
    now_ += 200ms;
    EXPECT_FALSE(throttle_.early(office)) << "A's return, owed at 2 s";
}

TEST_F(LoginThrottleTest, AFullTableTellsWhomItForgets)
{
    std::vector<std::pair<std::string, int>> forgotten;
    throttle_.onForgotten([&](const std::string& key, int failures) { forgotten.emplace_back(key, failures); });
    for (int i = 0; i < 5; ++i)
        throttle_.failed("lost its standing");
    // With the key above there is one client more than the table holds, so at least one has to be
    // forgotten.
    for (std::size_t i = 0; i < LoginThrottle::kMaxAddresses; ++i) {
        now_ += 100ms; // soon past the first one's lock-out, never a quiet quarter hour
        throttle_.failed("device " + std::to_string(i));
    }
    ASSERT_FALSE(forgotten.empty());
    // The listener gets the key together with the failures lost with it, so a count that vanishes
    // is still known.
    EXPECT_EQ(forgotten.front(), std::make_pair(std::string("lost its standing"), 5));
}

TEST_F(LoginThrottleTest, ACrowdOfClientsStaysWithinTheCap)
{
    for (std::size_t i = 0; i < 3 * LoginThrottle::kMaxAddresses; ++i) {
        now_ += 1ms;
        // Splits i into bytes so that every client is a different one: 515 gives 10.0.2.3.
        const std::string key = "client 10." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) +
                                "." + std::to_string(i % 256) + " via 10.77.0.1";
        // Wrong passwords and refusals take turns, so records of both kinds have to fit under the
        // one cap.
        if (i % 2)
            throttle_.failed(key);
        else
            throttle_.refusedBusy(key, 1s);
    }
    EXPECT_LE(throttle_.records(), LoginThrottle::kMaxAddresses);
    EXPECT_EQ(throttle_.rank(std::string(LoginThrottle::kMaxKeyBytes + 1, 'k')), 0);
    // The table is already full of other clients here; a key one byte too long must not add to it.
    throttle_.failed(std::string(LoginThrottle::kMaxKeyBytes + 1, 'k'));
    EXPECT_LE(throttle_.records(), LoginThrottle::kMaxAddresses) << "a key past its size is not kept";
}

} // namespace
} // namespace tvq
