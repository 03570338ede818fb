#include "core/TransferPace.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

using namespace std::chrono_literals;
using Seconds = std::chrono::duration<double>;

double seconds(TransferPace::Duration d) { return Seconds(d).count(); }

TEST(TransferPace, TheAllowanceIsGracePlusBytesAtTheMinimumRate) {
    const TransferPace::Limits limits;  // 5 s, 32 KiB/s, 10 s gap
    const struct {
        const char* name;
        std::size_t bytes;
        double allowed;
    } cases[] = {
        {"nothing yet", 0, 5.0},
        {"a 4 KiB login", 4096, 5.125},
        {"a 4 MB import", 4'000'000, 5.0 + 4'000'000 / 32768.0},
        {"a 20 MB import (160 s at 1 Mbit/s)", 20'000'000, 5.0 + 20'000'000 / 32768.0},
        {"the 64 MiB import limit", 64u << 20, 5.0 + 2048.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(seconds(TransferPace::allowanceFor(limits, c.bytes)), c.allowed, 1e-3) << c.name;
}

TEST(TransferPace, AHealthySlowLinkNeverRunsOut) {
    // 1 Mbit/s: 125,000 bytes a second, read 8 KiB at a time, for a whole 20 MB body.
    TransferPace pace{TransferPace::Limits{}};
    const std::size_t step = 8192;
    const auto perStep = std::chrono::duration_cast<TransferPace::Duration>(Seconds(double(step) / 125000.0));
    for (std::size_t moved = 0; moved < 20'000'000; moved += step) {
        ASSERT_GE(pace.nextWait(), perStep) << "after " << moved << " bytes";
        pace.record(perStep, step);
    }
    EXPECT_NEAR(seconds(pace.waited()), 160.0, 1.0);
}

TEST(TransferPace, ATrickleRunsOutAfterAboutTheGrace) {
    const struct {
        const char* name;
        std::chrono::milliseconds every;
    } cases[] = {{"a byte a second", 1000ms}, {"a byte every 5 s", 5000ms}, {"a byte every 100 ms", 100ms}};
    for (const auto& c : cases) {
        TransferPace pace{TransferPace::Limits{}};
        int bytes = 0;
        while (pace.nextWait() >= c.every) {
            pace.record(c.every, 1);
            ++bytes;
        }
        EXPECT_LT(seconds(pace.waited()), 5.1) << c.name;
        EXPECT_GE(seconds(pace.waited()) + seconds(pace.nextWait()), 5.0) << c.name;
    }
}

TEST(TransferPace, NoSingleWaitIsLongerThanTheGapAndRestartForgets) {
    TransferPace pace{TransferPace::Limits{}};
    pace.record(0s, 10u << 20);  // earned 320 s
    EXPECT_EQ(pace.nextWait(), std::chrono::duration_cast<TransferPace::Duration>(10s));
    pace.record(4s, 0);
    pace.restart();
    EXPECT_EQ(pace.bytes(), 0u);
    EXPECT_EQ(pace.nextWait(), std::chrono::duration_cast<TransferPace::Duration>(5s));
    EXPECT_EQ(pace.progressText(100), "0 of 100 bytes after 0.0 s of waiting");
}

}  // namespace
}  // namespace tvq
