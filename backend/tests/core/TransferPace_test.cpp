/*
 * Tests the time budget of a transfer: a fixed grace plus the time its bytes would take at a
 * minimum rate, less the time already waited. The simulated transfers ask nextWait how long the
 * next wait may be, then report time and bytes with record, so no test sleeps. Healthy links must
 * never run out, trickles must end close to the grace, and a cap on banked time must keep a burst
 * from paying for a long trickle.
 */
#include "core/TransferPace.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

using namespace std::chrono_literals;
using Seconds = std::chrono::duration<double>;

double seconds(TransferPace::Duration d) { return Seconds(d).count(); }

TEST(TransferPace, TheAllowanceIsGracePlusBytesAtTheMinimumRate) {
    const TransferPace::Limits limits;  // 20 s, 500 bytes/s, 10 s gap
    const struct {
        const char* name;
        std::size_t bytes;
        double allowed;
    } cases[] = {
        {"nothing yet", 0, 20.0},
        {"a 4 KiB login", 4096, 20.0 + 4096 / 500.0},
        {"a 4 MB import", 4'000'000, 20.0 + 8000.0},
        {"the 64 MiB import limit", 64u << 20, 20.0 + (64u << 20) / 500.0},
    };
    // The 4 KiB login, for example, gets 20 + 4096 / 500 = 28.192 s.
    for (const auto& c : cases)
        EXPECT_NEAR(seconds(TransferPace::allowanceFor(limits, c.bytes)), c.allowed, 1e-3) << c.name;
}

TEST(TransferPace, AHealthySlowLinkNeverRunsOut) {
    const struct {
        const char* name;
        double bytesPerSecond;
        std::size_t body;
    } links[] = {
        {"20 MB at 1 Mbit/s", 125'000, 20'000'000},
        {"400 KiB at 64 kbit/s", 8'000, 400u << 10},
        {"1 MB at 8 kbit/s", 1'000, 1'000'000},
    };
    for (const auto& link : links) {
        TransferPace pace{TransferPace::Limits{}};
        const std::size_t step = 1024;
        const auto perStep =
            std::chrono::duration_cast<TransferPace::Duration>(Seconds(double(step) / link.bytesPerSecond));
        // Even the slowest link keeps gaining: 1024 bytes at 1000 bytes/s cost 1.024 s and earn
        // 2.048 s.
        for (std::size_t moved = 0; moved < link.body; moved += step) {
            ASSERT_GE(pace.nextWait(), perStep) << link.name << " after " << moved << " bytes";
            pace.record(perStep, step);
        }
        // The last step may overshoot the body, by 448 bytes or 0.448 s in the 1 MB row, which the
        // tolerance of 1 s covers.
        EXPECT_NEAR(seconds(pace.waited()), double(link.body) / link.bytesPerSecond, 1.0) << link.name;
    }
}

TEST(TransferPace, ATrickleRunsOutAfterAboutTheGrace) {
    const struct {
        const char* name;
        std::chrono::milliseconds every;
        std::size_t bytes;
    } cases[] = {{"a byte a second", 1000ms, 1},
                 {"a chunk of one byte a second", 1000ms, 6},
                 {"a byte every 5 s", 5000ms, 1},
                 {"a byte every 100 ms", 100ms, 1}};
    for (const auto& c : cases) {
        TransferPace pace{TransferPace::Limits{}};
        while (pace.nextWait() >= c.every) pace.record(c.every, c.bytes);
        // At a byte every 100 ms, the 200 waits of the grace earn another 0.4 s, so that row ends
        // at 20.4 s.
        EXPECT_LT(seconds(pace.waited()), 20.5) << c.name;
        // The wait that no longer fits is not recorded, so the time still left is added before
        // comparing with the grace.
        EXPECT_GE(seconds(pace.waited()) + seconds(pace.nextWait()), 20.0) << c.name;
    }
}

TEST(TransferPace, NoSingleWaitIsLongerThanTheGapAndRestartForgets) {
    TransferPace pace{TransferPace::Limits{}};
    pace.record(0s, 10u << 20);  // earned hours
    // However much time the bytes have earned, one wait stays capped at the 10 s gap.
    EXPECT_EQ(pace.nextWait(), std::chrono::duration_cast<TransferPace::Duration>(10s));
    pace.record(4s, 0);
    pace.restart();
    EXPECT_EQ(pace.bytes(), 0u);
    EXPECT_EQ(pace.left(), std::chrono::duration_cast<TransferPace::Duration>(20s));
    EXPECT_EQ(pace.nextWait(), std::chrono::duration_cast<TransferPace::Duration>(10s));
    EXPECT_EQ(pace.progressText(100), "0 of 100 bytes after 0.0 s of waiting");
}

// A body sent fast but for its last bytes, which then trickle, is cut about as soon as a trickle
// from the start, however much it sent before; a healthy link still never runs out.
TEST(TransferPace, WhatIsBankedIsBoundedSoABurstBuysNoHours) {
    TransferPace::Limits limits;
    limits.banked = 20s;
    const struct {
        const char* name;
        std::size_t burst; // sent at once first
        std::chrono::milliseconds every;
        std::size_t bytes;
        double cutBefore; // seconds of waiting, at most
    } cases[] = {
        {"60 MiB, then a byte every 8 s", 60u << 20, 8000ms, 1, 24.5},
        {"60 MiB, then a byte a second", 60u << 20, 1000ms, 1, 20.5},
        {"nothing first, a byte every 5 s", 0, 5000ms, 1, 20.5},
    };
    for (const auto& c : cases) {
        TransferPace pace{limits};
        pace.record(0s, c.burst);
        // The burst leaves exactly the banked 20 s, as much as the row without a burst has from
        // its grace.
        EXPECT_EQ(pace.left(), std::chrono::duration_cast<TransferPace::Duration>(20s)) << c.name;
        while (pace.nextWait() >= c.every) pace.record(c.every, c.bytes);
        // In the first row, waiting 8 s twice leaves about 4 s, so the loop ends with 16 s
        // recorded.
        EXPECT_LE(seconds(pace.waited()), c.cutBefore) << c.name;
    }
    // 1 MB at 8 kbit/s after a burst: never runs out.
    TransferPace pace{limits};
    pace.record(0s, 10u << 20);
    // Each round costs 1 s and its 1000 bytes earn 2 s, so the balance never falls behind.
    for (std::size_t moved = 0; moved < 1'000'000; moved += 1000) {
        ASSERT_GE(pace.nextWait(), 1s) << moved;
        pace.record(1s, 1000);
    }
}

}  // namespace
}  // namespace tvq
