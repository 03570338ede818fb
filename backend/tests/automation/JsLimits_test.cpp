// Scripts that try to take more memory or time than a run may have, through the built-ins
// that do the most work in one call: each ends with its bound's text, and the thread goes on
// running ordinary scripts at once. How soon each ends is a figure printed beside it, not
// checked: a busy machine stretches even the thread's own CPU time.
#include "automation/HeapAccounting.h"
#include "automation/JsEngine.h"
#include "automation/JsSandbox.h"
#include "automation/SanitizerBuild.h"
#include "automation/ScriptFixture.h"
#include "automation/ScriptLimitText.h"

#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <ctime>
#include <thread>

namespace tvq {
namespace {

using test::RunOutcome;

// CPU time of the calling thread: unlike wall time it does not grow when the machine is
// busy, and it shows a built-in that keeps computing after the deadline.
std::chrono::milliseconds threadCpuTime() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::milliseconds(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// Which bound ends a bomb: a single oversized block is refused at once (Memory); bombs that
// grow step by step may meet either bound first on a busy machine (MemoryOrTime); Engine is
// one of the engine's own errors (recursion depth, the longest string); Any is any of these.
enum class Bound { Memory, Time, MemoryOrTime, Engine, Any };

struct Bomb {
    const char* what;
    const char* code;
    Bound bound;
    const char* engineText = ""; // part of the engine's own error text, for Bound::Engine
};

const Bomb kBombs[] = {
    {"repeat", "return 'x'.repeat(2**29)", Bound::Memory},
    {"repeat, flattened by a search", "return 'x'.repeat(2**29).indexOf('y')", Bound::Memory},
    {"padStart", "return 'x'.padStart(2**29, 'ab')", Bound::Memory},
    {"padEnd of a long filler", "return ''.padEnd(2**28, 'abc'.repeat(1000))", Bound::Memory},
    {"join of a long sparse array", "return Array(2**28).join('ab')", Bound::Memory},
    {"join of a long sparse array, nothing between", "return Array(2**28).join('').length", Bound::Time},
    {"Array(n).fill", "return Array(1e8).fill(1.5).length", Bound::MemoryOrTime},
    {"Array.from a length", "return Array.from({length: 2**26}).length", Bound::MemoryOrTime},
    {"typed array", "return new Float64Array(2**27).length", Bound::Memory},
    {"array buffer filled", "const b = new ArrayBuffer(2**30); new Uint8Array(b).fill(1); return 1", Bound::Memory},
    {"typed arrays in a loop", "const a = []; for (;;) a.push(new Uint8Array(1 << 20).fill(1))", Bound::MemoryOrTime},
    {"JSON.stringify of a deep object",
     "let o = {}; for (let i = 0; i < 1e5; i++) o = {o}; return JSON.stringify(o).length", Bound::Any,
     "too much recursion"},
    {"JSON.stringify of a wide array", "return JSON.stringify(Array(1e7).fill('0123456789')).length", Bound::MemoryOrTime},
    {"JSON.stringify of a long string", "return JSON.stringify('\"'.repeat(2**25)).length", Bound::Memory},
    {"regex backtracking", "return /(a+)+$/.test('a'.repeat(40) + 'b')", Bound::Time},
    {"regex over a long text", "return /(x+x+)+y/.test('x'.repeat(5000))", Bound::Time},
    {"BigInt exponentiation", "return String(10n ** 1000000n).length", Bound::Any, "BigInt is too large"},
    {"BigInt grown by squaring", "let b = 3n; for (;;) b = b * b; return 1", Bound::Any, "BigInt is too large"},
    {"structured recursion", "function f(n) { return {a: f(n + 1)} } return f(0)", Bound::Engine,
     "too much recursion"},
    {"recursion through a getter", "const o = {get x() { return this.x }}; return o.x", Bound::Engine,
     "too much recursion"},
    {"recursion through toString", "const o = {toString() { return 'a' + this }}; return String(o)", Bound::Engine,
     "too much recursion"},
    {"JSON.parse of deep nesting", "return JSON.parse('['.repeat(1e6)).length", Bound::MemoryOrTime},
    {"strings doubled", "let s = 'x'; for (;;) s = s + s + '!'; return s", Bound::Engine, "allocation size overflow"},
    {"split into characters", "return 'x'.repeat(2**24).split('').length", Bound::MemoryOrTime},
    {"spread of a long string", "return [...'x'.repeat(2**24)].length", Bound::MemoryOrTime},
    {"replaceAll growing the text", "return 'abc'.repeat(2**22).replaceAll('b', 'xyzxyz').length", Bound::MemoryOrTime},
    {"encodeURIComponent", "return encodeURIComponent('\\u00e9'.repeat(2**24)).length", Bound::Memory},
    {"object with ever more keys", "const o = {}; for (let i = 0;; i++) o['k' + i] = i", Bound::MemoryOrTime},
    {"map with ever more entries", "const m = new Map(); for (let i = 0;; i++) m.set(i, 'v' + i)",
     Bound::MemoryOrTime},
    {"strings pushed forever", "let a = []; while (true) a.push('x'.repeat(1e6) + a.length)", Bound::MemoryOrTime},
};

class JsLimitsTest : public ::testing::Test, protected test::SandboxFixture<JsSandbox> {
protected:
    // An ordinary transform on this thread; true when it gave the right answer.
    bool innocentRunWorks() {
        JsSandbox sandbox(*globals, *nodes, log.logger(), untimed());
        sandbox.setGlobal("value", "v");
        std::string error, text;
        return sandbox.run("return value + '!'", error, &text) && text == "v!";
    }
    int innocentRunsThatWork(int runs) {
        int good = 0;
        for (int i = 0; i < runs; ++i) {
            good += innocentRunWorks() ? 1 : 0;
            if (i % 10 == 0) JsSandbox::betweenRuns();
        }
        return good;
    }
};

// `cpu` is the thread's CPU time during the run. The run's deadline is in wall time: on a busy
// machine it can pass while the bomb has hardly run, before the bound that is the point was
// reached. A time-limit error is the machine's doing, not the bomb's, when the thread had less
// CPU time than the limit; then any bomb may end with it.
bool errorFits(const Bomb& bomb, const std::string& error, const ScriptSandbox::Limits& limits,
               std::chrono::milliseconds cpu) {
    const std::string memory = memoryLimitText(limits.memoryBytes);
    const std::string time = timeLimitText(limits.time);
    if (error == time && (cpu < limits.time || kSanitizerBuild)) return true;
    switch (bomb.bound) {
    case Bound::Memory: return error == memory;
    case Bound::Time: return error == time;
    case Bound::MemoryOrTime: return error == memory || error == time;
    case Bound::Any:
        return error == memory || error == time || error.find(bomb.engineText) != std::string::npos;
    case Bound::Engine:
        return error.find(bomb.engineText) != std::string::npos && error != memory && error != time &&
               !error.empty();
    }
    return false;
}

TEST_F(JsLimitsTest, BombsEndWithinTheirBoundsAndLeaveTheThreadWorking) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer's allocator cannot refuse a block: the bombs build their half-gigabyte "
                    "results, and each copy of them runs through the race checker (minutes per bomb)";
#endif
    const ScriptSandbox::Limits limits;
    for (const Bomb& bomb : kBombs) {
        const auto cpuBefore = threadCpuTime();
        const auto wallBefore = std::chrono::steady_clock::now();
        const RunOutcome out = run(bomb.code, limits);
        const auto cpu = threadCpuTime() - cpuBefore;
        const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                wallBefore);
        EXPECT_FALSE(out.ok) << bomb.what << " gave " << out.result.size() << " bytes";
        EXPECT_TRUE(errorFits(bomb, out.error, limits, cpu))
            << bomb.what << ": " << out.error.substr(0, 200) << " after " << cpu.count() << " ms cpu";
        std::printf("  %-48s %5lld ms cpu %5lld ms wall  %s\n", bomb.what, static_cast<long long>(cpu.count()),
                    static_cast<long long>(wall.count()), out.error.substr(0, 60).c_str());
        EXPECT_TRUE(innocentRunWorks()) << "right after " << bomb.what;
    }
    EXPECT_EQ(innocentRunsThatWork(100), 100);
}

// Ten runs that fill the heap with strings, one after the other: the thread's engine must
// not be left unable to make the next global.
TEST_F(JsLimitsTest, RepeatedHeapFillersDoNotBreakTheThread) {
    for (int i = 0; i < 10; ++i) {
        const RunOutcome out = run("let a = []; while (true) a.push('x'.repeat(1e6) + a.length)");
        EXPECT_FALSE(out.ok);
        EXPECT_NE(out.error, "JS context alloc failed") << "run " << i;
    }
    EXPECT_EQ(innocentRunsThatWork(200), 200);
}

// A block larger than the limit fails with the limit's text however long the run may take.
TEST_F(JsLimitsTest, ABlockPastTheLimitEndsTheRunWithTheLimitsText) {
    if (!HeapAccounting::refusesLargeBlocks())
        GTEST_SKIP() << "the sanitizer's allocator cannot refuse a block: one freed again within the run may pass "
                        "between two polls of the watchdog";
    ScriptSandbox::Limits limits;
    limits.time = std::chrono::seconds(30);
    for (const std::string code : {"try { new ArrayBuffer(64 * 1024 * 1024) } catch (e) {} return 1",
                                   "try { return 'ab'.repeat(2**25).indexOf('c') } catch (e) { for (;;) {} }"}) {
        const RunOutcome out = run(code, limits);
        EXPECT_FALSE(out.ok) << code;
        EXPECT_EQ(out.error, memoryLimitText(limits.memoryBytes)) << code;
    }
    EXPECT_EQ(result("return new ArrayBuffer(8 * 1024 * 1024).byteLength"), "8388608"); // below the limit: fine
}

// Small things that fill the script heap itself end the run with the limit's text too, not
// the engine's own out-of-memory error, and a script that catches that error does not go on.
TEST_F(JsLimitsTest, AFullScriptHeapEndsTheRunWithTheLimitsText) {
    ScriptSandbox::Limits limits;
    limits.time = std::chrono::seconds(30);
    limits.memoryBytes = 4 * 1024 * 1024; // the engine collects ever more often as its heap fills
    for (const std::string code : {"const a = []; for (;;) a.push({i: a.length})",
                                   "const a = []; for (;;) { try { a.push([a.length, {}]) } catch (e) {} }"}) {
        const RunOutcome out = run(code, limits);
        EXPECT_FALSE(out.ok) << code;
        EXPECT_EQ(out.error, memoryLimitText(limits.memoryBytes)) << code;
    }
    EXPECT_EQ(innocentRunsThatWork(10), 10);
}

// A run that a bound stopped leaves its heap at its largest: once its sandbox is gone, the
// thread's whole context goes with it (and the memory back to the system), and the next run
// makes a new one. Ordinary runs keep their thread's context.
TEST_F(JsLimitsTest, ARunStoppedByABoundGivesItsThreadsContextBack) {
    ASSERT_TRUE(innocentRunWorks());
    JsSandbox::betweenRuns();
    const int live = JsEngine::liveContexts();
    ASSERT_GE(live, 1);
    for (const char* bomb : {"for (;;) {}", "const a = []; for (;;) a.push({i: a.length})"}) {
        {
            ScriptSandbox::Limits limits;
            limits.memoryBytes = 4 * 1024 * 1024;
            JsSandbox sandbox(*globals, *nodes, log.logger(), limits);
            std::string error;
            EXPECT_FALSE(sandbox.run(bomb, error)) << bomb;
            JsSandbox::betweenRuns(); // its sandbox still holds a global of it: it stays
            EXPECT_EQ(JsEngine::liveContexts(), live) << bomb;
        }
        JsSandbox::betweenRuns();
        EXPECT_EQ(JsEngine::liveContexts(), live - 1) << bomb;
        EXPECT_TRUE(innocentRunWorks()) << "after " << bomb;
        EXPECT_EQ(JsEngine::liveContexts(), live) << bomb;
        JsSandbox::betweenRuns();
        EXPECT_EQ(JsEngine::liveContexts(), live) << "an ordinary run keeps it";
    }
}

TEST_F(JsLimitsTest, LimitHitsOnSeveralThreadsLeaveEveryThreadWorking) {
    if (!HeapAccounting::refusesLargeBlocks())
        GTEST_SKIP() << "the sanitizer's allocator cannot refuse blocks: bombs on several threads grow past any "
                        "bound between two polls of the watchdog (gigabytes under ThreadSanitizer)";
    std::vector<std::thread> threads;
    std::vector<int> good(3, 0);
    // The memory bound is on the process's heap: a run beside another thread's bomb is charged
    // with what the bomb takes. The ordinary runs start once every bomb has ended.
    std::barrier bombsDone(3);
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3; ++i) {
                run("return 'x'.repeat(2**29)");
                run("const a = []; for (;;) a.push(new Uint8Array(1 << 20).fill(1))");
            }
            bombsDone.arrive_and_wait();
            good[t] = innocentRunsThatWork(100);
        });
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 3; ++t) EXPECT_EQ(good[t], 100) << "thread " << t;
}

} // namespace
} // namespace tvq
