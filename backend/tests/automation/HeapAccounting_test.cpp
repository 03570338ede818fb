#include "automation/HeapAccounting.h"
#include "automation/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <string>
#include <thread>
#include <vector>

namespace tvq {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// Called through volatile pointers so that the compiler cannot drop a pair it can see.
void* (*volatile doMalloc)(std::size_t) = std::malloc;
void* (*volatile doCalloc)(std::size_t, std::size_t) = std::calloc;
void* (*volatile doRealloc)(void*, std::size_t) = std::realloc;
void (*volatile doFree)(void*) = std::free;

struct Way {
    const char* what;
    std::function<void*(std::size_t)> take;
    bool hooked = true; // the thread sanitizer's hooks do not report aligned blocks
};

// Every way of asking for a block is counted while held and uncounted when given back
// (sanitizer builds too, where the sanitizer's allocator does the work).
TEST(HeapAccountingTest, EveryKindOfBlockIsCountedWhileHeld) {
    const std::vector<Way> ways = {
        {"malloc", [](std::size_t n) { return doMalloc(n); }},
        {"calloc", [](std::size_t n) { return doCalloc(n / 8, 8); }},
        {"realloc grown", [](std::size_t n) { return doRealloc(doMalloc(16), n); }},
        {"posix_memalign", [](std::size_t n) { void* p = nullptr; return posix_memalign(&p, 4096, n) == 0 ? p : nullptr; },
         !kSanitizerBuild},
        {"aligned_alloc", [](std::size_t n) { return aligned_alloc(64, n); }, !kSanitizerBuild},
        {"operator new[]", [](std::size_t n) -> void* { return new char[n]; }},
    };
    for (const Way& way : ways) {
        if (!way.hooked) continue;
        const std::int64_t before = HeapAccounting::liveBytes();
        void* block = way.take(100 * kMiB);
        ASSERT_NE(block, nullptr) << way.what;
        const std::int64_t held = HeapAccounting::liveBytes() - before;
        EXPECT_GE(held, static_cast<std::int64_t>(100 * kMiB)) << way.what;
        EXPECT_LT(held, static_cast<std::int64_t>(101 * kMiB)) << way.what;
        if (std::string(way.what) == "operator new[]") delete[] static_cast<char*>(block);
        else doFree(block);
        EXPECT_LT(std::llabs(HeapAccounting::liveBytes() - before), static_cast<long long>(kMiB)) << way.what;
    }
}

TEST(HeapAccountingTest, ShrinkingAndFreeingThroughReallocAreCounted) {
    const std::int64_t before = HeapAccounting::liveBytes();
    void* block = doMalloc(64 * kMiB);
    block = doRealloc(block, kMiB);
    ASSERT_NE(block, nullptr);
    EXPECT_LT(HeapAccounting::liveBytes() - before, static_cast<std::int64_t>(2 * kMiB));
    doFree(block);
    EXPECT_LT(std::llabs(HeapAccounting::liveBytes() - before), static_cast<long long>(kMiB));
}

TEST(HeapAccountingTest, ABudgetRefusesOnlyLargeBlocksPastItsLimitOnItsOwnThread) {
    if (!HeapAccounting::refusesLargeBlocks()) GTEST_SKIP() << "the sanitizer's allocator cannot refuse blocks";
    std::atomic<int> reason{0};
    {
        HeapAccounting::RunBudget budget(HeapAccounting::liveBytes(), 16 * kMiB, &reason, 2);
        void* fits = doMalloc(8 * kMiB);
        EXPECT_NE(fits, nullptr);
        EXPECT_EQ(reason.load(), 0);
        EXPECT_EQ(doMalloc(64 * kMiB), nullptr);
        EXPECT_EQ(doCalloc(8 * kMiB, 8), nullptr);
        EXPECT_EQ(doRealloc(fits, 64 * kMiB), nullptr); // the old block stays
        EXPECT_EQ(reason.load(), 2);
        // Another thread has no budget.
        void* elsewhere = nullptr;
        std::thread([&] { elsewhere = doMalloc(64 * kMiB); }).join();
        EXPECT_NE(elsewhere, nullptr);
        doFree(elsewhere);
        // Once the run is told to stop, no large block fits; small ones always do, up to
        // the size the engine's own tables grow to, which it cannot do without.
        EXPECT_EQ(doMalloc(HeapAccounting::kLargeBlock), nullptr);
        for (std::size_t bytes : {std::size_t(1024), std::size_t(256 * 1024)}) {
            void* small = doMalloc(bytes);
            EXPECT_NE(small, nullptr) << bytes;
            doFree(small);
        }
        doFree(fits);
    }
    void* after = doMalloc(64 * kMiB); // the budget is gone
    EXPECT_NE(after, nullptr);
    doFree(after);
}

// Many threads allocating at once keep the count exact (it is read while they run).
TEST(HeapAccountingTest, ConcurrentThreadsKeepTheCountExact) {
    const std::int64_t before = HeapAccounting::liveBytes();
    std::vector<std::thread> threads;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) (void)HeapAccounting::liveBytes();
    });
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([] {
            std::vector<void*> blocks;
            for (int i = 0; i < 20000; ++i) {
                blocks.push_back(doMalloc(16 + i % 4000));
                if (blocks.size() > 100) {
                    doFree(blocks.front());
                    blocks.erase(blocks.begin());
                }
            }
            for (void* b : blocks) doFree(b);
        });
    for (auto& t : threads) t.join();
    done = true;
    reader.join();
    EXPECT_LT(std::llabs(HeapAccounting::liveBytes() - before), 256ll * 1024);
}

} // namespace
} // namespace tvq
