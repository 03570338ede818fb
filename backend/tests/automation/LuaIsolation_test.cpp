/*
 * Each test runs a script meant to spoil its interpreter, then runs a probe script that may be
 * handed the same one, and judges by the text the probe returns. The fixture's run() gives the
 * whole outcome of a script, while result() gives only its text, and the tests that need logs or
 * globals build a LuaSandbox themselves. For an interpreter to come back for reuse, the sandbox of
 * the first run has to be gone before the next is made, so the order and scope of the sandboxes
 * matter here. Libraries, metatables, collector settings, random state, memory, limits and logs
 * are checked this way.
 */
#include "automation/LuaSandbox.h"
#include "automation/ScriptFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Hostile scripts against interpreter reuse: each firing must behave as if it had an
// interpreter of its own, whatever the firing before it did to the one it ran on.

namespace tvq {
namespace {

using test::RunOutcome;

class LuaIsolationTest : public ::testing::Test, protected test::SandboxFixture<LuaSandbox> {
protected:
    // Only the time is shortened, so that endless scripts cost 20 ms per round; the other limits
    // keep their defaults.
    static ScriptSandbox::Limits quick() {
        ScriptSandbox::Limits limits;
        limits.time = std::chrono::milliseconds(20);
        return limits;
    }
};

// Script S runs (and may fail), then probe P must give "clean".
TEST_F(LuaIsolationTest, ProbeSeesNothingOfTheRunBefore) {
    const struct {
        // Outcome ignored: several of these end in an error or at a limit, and an aborted run must
        // leave as little behind as a finished one.
        const char* hostile;
        // Must evaluate to the text "clean" in an unspoiled interpreter. The collector probe works
        // because collectgarbage('incremental') returns the mode that was active before the call.
        const char* probe;
    } cases[] = {
        {"collectgarbage('stop')", "return collectgarbage('isrunning') and 'clean' or 'dirty'"},
        {"collectgarbage('generational')",
         "return collectgarbage('incremental') == 'incremental' and 'clean' or 'dirty'"},
        {"collectgarbage('incremental', 1000, 100, 1)",
         "local t = {} for i = 1, 20000 do t[i] = {} end t = nil collectgarbage() "
         "return collectgarbage('count') < 1024 and 'clean' or 'dirty'"},
        {"local x <close> = setmetatable({}, {__close = function() closedLeak = 1 end})",
         "return closedLeak == nil and 'clean' or 'dirty'"},
        {"local x <close> = setmetatable({}, {__close = function() closedLeak = 1 end}) while true do end",
         "return closedLeak == nil and 'clean' or 'dirty'"},
        {"tvq.vars.get = function() return 'forged' end tvq.log.info = error tvq.node.send = nil",
         "return tvq.vars.get(3) == 'three' and pcall(tvq.log.info, 'x') and tvq.node.send and 'clean' or 'dirty'"},
        {"getmetatable('').__add = function() return 'forged' end getmetatable('').__metatable = 'locked'",
         "return not pcall(function() return 'a' + {} end) and type(getmetatable('')) == 'table' "
         "and 'clean' or 'dirty'"},
        {"error(setmetatable({}, {__tostring = function() leakedByError = 1 return 'e' end}))",
         "return leakedByError == nil and 'clean' or 'dirty'"},
        {"local s = string.rep('x', 15 * 1024 * 1024) keep = s",
         "local s = string.rep('y', 7 * 1024 * 1024) return #s == 7 * 1024 * 1024 and 'clean' or 'dirty'"},
        {"local t = {} while true do t[#t + 1] = string.rep('z', 4096) end",
         "local s = string.rep('y', 7 * 1024 * 1024) return #s == 7 * 1024 * 1024 and 'clean' or 'dirty'"},
        {"string.format = nil math.random = nil table.concat = nil",
         "return string.format('%d', 1) .. math.random(1, 1) .. table.concat({'a'}) == '11a' and 'clean' or 'dirty'"},
        {"_ENV = nil", "return _G and 'clean' or 'dirty'"},
        {"rawset(_G, 'rawLeak', 1) setmetatable(_G, nil)", "return rawget(_G, 'rawLeak') == nil and 'clean' or 'dirty'"},
    };
    // The probe for the replaced tvq.vars.get expects to read "three" here; without this value it
    // would report "dirty" even in a clean interpreter.
    globals->setValue(3, "three");
    for (const auto& c : cases) {
        // Repeated because the interpreter that served a probe may serve the next hostile run, so
        // damage that only builds up over several uses shows as well.
        for (int round = 0; round < 3; ++round) {
            run(c.hostile, quick());
            EXPECT_EQ(result(c.probe), "clean") << c.hostile;
        }
    }
}

// A fresh interpreter seeds its generator anew; so must every reused one.
TEST_F(LuaIsolationTest, EveryRunDrawsItsOwnRandomSequence) {
    const std::string draw = "return math.random(0, math.maxinteger) .. ' ' .. math.random()";
    std::set<std::string> seen;
    // The set drops duplicates, so a single repeated sequence among the eight runs leaves fewer
    // than eight entries.
    for (int i = 0; i < 8; ++i) seen.insert(result(draw));
    EXPECT_EQ(seen.size(), 8u);

    // A seed a script sets is its own: the next run does not replay that sequence.
    const std::string seeded = result("math.randomseed(42) return math.random(0, math.maxinteger) .. ' ' .. math.random()");
    // The run in this loop sets seed 42 but draws nothing. If the generator state survived, the
    // next draw would give exactly the text in `seeded`.
    for (int i = 0; i < 4; ++i) {
        run("math.randomseed(42)");
        EXPECT_NE(result(draw), seeded);
    }
    // Within one run the script's own seed still repeats its sequence.
    EXPECT_EQ(result("math.randomseed(7) local a = math.random(1, 1e9) math.randomseed(7) "
                     "return a == math.random(1, 1e9) and 'same' or 'differs'"),
              "same");
}

// The count is compared as exact text. It is in KiB with a fraction, so even 512 bytes left behind
// would show as a difference of 0.5.
TEST_F(LuaIsolationTest, MemoryInUseAfterAnyRunIsThatOfAFreshInterpreter) {
    const std::string count = "return collectgarbage('count')";
    // The baseline has to be taken before the hostile runs below, or it would include what they
    // left.
    const std::string fresh = result(count);
    const std::vector<std::string> hostile = {
        "local t = {} for i = 1, 1e9 do t[i] = i end",
        "big = string.rep('x', 10 * 1024 * 1024)",
        "local t = {} for i = 1, 5000 do t[i] = {i} end kept = t",
        "while true do end",
    };
    for (const auto& code : hostile) {
        run(code, quick());
        EXPECT_EQ(result(count), fresh) << code;
    }
}

// Limits belong to the sandbox, not to the interpreter it was given.
TEST_F(LuaIsolationTest, LimitsOfOneRunDoNotCarryToTheNext) {
    // Five seconds is far above the default, so an endless loop that inherited this limit would
    // report another time than 200 ms.
    ScriptSandbox::Limits script;
    script.time = std::chrono::seconds(5);
    ScriptSandbox::Limits small;
    small.memoryBytes = 1024 * 1024;
    // Ample time, so that the memory bound is what ends the run using these limits.
    small.time = std::chrono::seconds(5);

    // Each round alternates wide and narrow limits, so a leftover in either direction is noticed,
    // also between rounds.
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(run("local n = 0 for i = 1, 1e5 do n = n + i end return n", script).ok);
        EXPECT_EQ(run("while true do end").error, "script time limit exceeded (200 ms)");

        // 2 MiB against a bound of 1 MiB: the string can't fit.
        RunOutcome out = run("return #string.rep('x', 2 * 1024 * 1024)", small);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error, "not enough memory (script memory limit of 1 MiB reached)");
        // 6 MiB fits the default bound but not the 1 MiB of the run before, so this fails if the
        // small bound stays in force.
        EXPECT_EQ(result("return #string.rep('x', 6 * 1024 * 1024)"), std::to_string(6 * 1024 * 1024));
    }
}

TEST_F(LuaIsolationTest, HugeResultsComeBackWholeAndLeaveNothing) {
    // Two bytes repeated 3 * 1024 * 1024 times make 6291456 bytes, which must arrive uncut.
    const RunOutcome out = run("return string.rep('ab', 3 * 1024 * 1024)", untimed());
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.result.size(), 6u * 1024u * 1024u);
    const RunOutcome table = run("local t = {} for i = 1, 1e5 do t[i] = i end return t", untimed());
    ASSERT_TRUE(table.ok) << table.error;
    // The rest of the text is an address that differs from run to run, so only the prefix is
    // compared.
    EXPECT_EQ(table.result.rfind("table: ", 0), 0u) << table.result;
    // Anything still held from the two large runs would count against the room this 7 MiB string
    // needs.
    EXPECT_EQ(result("return #string.rep('x', 7 * 1024 * 1024)"), std::to_string(7 * 1024 * 1024));
}

TEST_F(LuaIsolationTest, LogLinesBelongToTheirOwnRun) {
    {
        // The inner block ends this sandbox before the probe is built, so the probe can get the
        // same interpreter.
        LuaSandbox sandbox(*globals, *nodes, log.logger(), untimed());
        std::string error;
        ASSERT_TRUE(sandbox.run("print('secret of run one') tvq.log.warn('more')", error)) << error;
    }
    LuaSandbox probe(*globals, *nodes, log.logger(), untimed());
    std::string error;
    ASSERT_TRUE(probe.run("print('second')", error)) << error;
    std::ostringstream text;
    probe.logs()->stringify(text);
    EXPECT_EQ(text.str().find("secret"), std::string::npos) << text.str();
    // Without this check an empty log would pass the search for "secret" too.
    EXPECT_NE(text.str().find("second"), std::string::npos) << text.str();
}

// Several threads fire hostile runs and probes at once on the shared pool.
TEST_F(LuaIsolationTest, ConcurrentRunsNeverSeeEachOther) {
    std::vector<std::thread> threads;
    // One slot per thread, so the counters need no lock; they are read only after the threads are
    // joined.
    std::vector<int> dirty(3, 0);
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 60; ++i) {
                {
                    // Destroyed at the end of the block, so its interpreter can go to this
                    // thread's probe or to another thread.
                    LuaSandbox sandbox(*globals, *nodes, log.logger(), untimed());
                    sandbox.setGlobal("me", std::to_string(t));
                    std::string error;
                    // Leaves the mark in three places: the globals, the string library and the
                    // metatable shared by all strings of an interpreter.
                    sandbox.run("mark = me string.mark = me getmetatable('').mark = me", error);
                }
                LuaSandbox probe(*globals, *nodes, log.logger(), untimed());
                std::string error, out;
                probe.run("return (mark or string.mark or getmetatable('').mark) and 'dirty' or 'clean'", error, &out);
                // Comparing with "clean" also counts a probe that gave no text at all.
                if (out != "clean") ++dirty[t];
            }
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < 3; ++t) EXPECT_EQ(dirty[t], 0) << "thread " << t;
}

} // namespace
} // namespace tvq
