// Error texts of script runs: a script may throw a text of any length, and what a run hands
// back is cut to a bounded length on a character boundary, in both engines. Runs whose
// garbage lies outside the script heap (long strings) are collected between runs.
#include "automation/HeapAccounting.h"
#include "automation/JsSandbox.h"
#include "automation/LuaSandbox.h"
#include "automation/ScriptFixture.h"
#include "automation/ScriptLimitText.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

using test::RunOutcome;

struct Thrower {
    const char* what;
    bool lua;
    const char* code;
    const char* starts; // the error's first bytes
    bool cut;           // whether the text is longer than an error keeps
};

const Thrower kThrowers[] = {
    {"js short text", false, "throw 'boom'", "boom", false},
    {"js 1 MB text", false, "throw 'x'.repeat(1e6)", "xxxxxxxx", true},
    {"js 1 MB two-byte characters", false, "throw '\\u00e9'.repeat(1e6)", "\xC3\xA9\xC3\xA9", true},
    {"js Error with a 1 MB message", false, "throw new Error('y'.repeat(1e6))", "Error: yyyy", true},
    {"js object whose text is long", false, "throw {toString() { return 'z'.repeat(1e6) }}", "zzzz", true},
    {"lua short text", true, "error('boom', 0)", "boom", false},
    {"lua 1 MB text", true, "error(string.rep('x', 1000000), 0)", "xxxxxxxx", true},
    {"lua 1 MB two-byte characters", true, "error(string.rep('\\195\\169', 500000), 0)", "\xC3\xA9\xC3\xA9", true},
};

class ScriptErrorTextTest : public ::testing::Test, protected test::ScriptFixture {
protected:
    RunOutcome run(const Thrower& thrower) {
        if (thrower.lua) return runIn<LuaSandbox>(thrower.code);
        return runIn<JsSandbox>(thrower.code);
    }
    template <class Sandbox>
    RunOutcome runIn(const std::string& code) {
        ScriptSandbox::Limits limits;
        limits.time = test::kHangDeadline;
        Sandbox sandbox(*globals, *nodes, log.logger(), limits);
        RunOutcome out;
        out.ok = sandbox.run(code, out.error, &out.result);
        return out;
    }
};

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(ScriptErrorTextTest, LongThrownTextsAreCutOnACharacterBoundary) {
    for (const Thrower& thrower : kThrowers) {
        const RunOutcome out = run(thrower);
        EXPECT_FALSE(out.ok) << thrower.what;
        EXPECT_EQ(out.error.rfind(thrower.starts, 0), 0u) << thrower.what << ": " << out.error.substr(0, 40);
        if (!thrower.cut) {
            EXPECT_EQ(out.error, thrower.starts) << thrower.what;
            continue;
        }
        EXPECT_LE(out.error.size(), kErrorTextBytes + 3) << thrower.what;
        EXPECT_GE(out.error.size(), kErrorTextBytes) << thrower.what;
        ASSERT_TRUE(endsWith(out.error, "...")) << thrower.what;
        // The byte before the mark ends a whole character: never a lead byte or a lone
        // continuation of a split one.
        const std::string body = out.error.substr(0, out.error.size() - 3);
        const auto last = static_cast<unsigned char>(body.back());
        EXPECT_LT(last, 0xC0) << thrower.what;
        if (last >= 0x80) EXPECT_GE(static_cast<unsigned char>(body[body.size() - 2]), 0xC0) << thrower.what;
    }
}

TEST(ScriptErrorText, CutsOnlyWhatIsLongerThanTheBound) {
    EXPECT_EQ(errorText(""), "");
    EXPECT_EQ(errorText(std::string(kErrorTextBytes, 'a')), std::string(kErrorTextBytes, 'a'));
    EXPECT_EQ(errorText(std::string(kErrorTextBytes + 1, 'a')), std::string(kErrorTextBytes, 'a') + "...");
    // A three-byte character across the bound goes whole.
    const std::string text = std::string(kErrorTextBytes - 1, 'a') + "\xE2\x82\xAC" + "b";
    EXPECT_EQ(errorText(text), std::string(kErrorTextBytes - 1, 'a') + "...");
}

// The characters of a thrown text live outside the script heap, whose growth alone would
// leave them to the engine's own trigger, tens of megabytes later, on every thread that runs
// scripts. Runs that allocated them start a collection between runs.
TEST_F(ScriptErrorTextTest, GarbageOfLongTextsIsCollectedBetweenRuns) {
    runIn<JsSandbox>("return 1"); // the thread's engine is made before the baseline
    JsSandbox::betweenRuns();
    const std::int64_t before = HeapAccounting::liveBytes();
    constexpr int kRuns = 300, kSettled = 100;
    std::int64_t heldSum = 0;
    for (int i = 0; i < kRuns; ++i) {
        const RunOutcome out = runIn<JsSandbox>("throw 'x'.repeat(1e6) + " + std::to_string(i));
        ASSERT_FALSE(out.ok);
        JsSandbox::betweenRuns();
        if (i >= kSettled) heldSum += HeapAccounting::liveBytes() - before;
    }
    // Each run leaves a megabyte of garbage; a few runs' worth may wait for the collection
    // in progress. Left to the engine's own trigger, some fifteen megabytes stay on average.
    const std::int64_t heldOnAverage = heldSum / (kRuns - kSettled);
    EXPECT_LT(heldOnAverage, 8 * 1024 * 1024);
}

} // namespace
} // namespace tvq
