#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tvq {

// Bytes held by the process's malloc heap, counted by the allocator itself as blocks are
// handed out and given back (glibc's own allocator underneath; in sanitizer builds the
// sanitizer's allocator, seen through its hooks). Reading it costs a few dozen loads, and
// it is exact at any moment, unlike walking the allocator's arenas.
//
// A script run on a thread can also ask the allocator to refuse, on that thread, any
// single large block that would take the heap's growth since the run began past the run's
// limit: the engine then fails that allocation at once, before it fills gigabytes
// (sanitizer allocators cannot be told to refuse; there the watchdog's poll stops the run).
class HeapAccounting {
public:
    // Bytes in use now (may lag a block being handed out on another thread).
    static std::int64_t liveBytes();

    // Bytes handed out to the calling thread so far, frees not subtracted: the difference
    // over a piece of work is how much it allocated, whatever it kept.
    static std::uint64_t threadAllocatedBytes();

    // Blocks at least this large are refused when they would pass a run's limit; smaller
    // ones never are, because the engine cannot survive every small allocation failing:
    // some of its own tables (the write barrier's store buffer, some ten thousand entries
    // before it is emptied, about 100 KiB) end the process when they cannot grow. What a
    // script fills in one step (a string flattened, a buffer) is far larger.
    static constexpr std::size_t kLargeBlock = 1024 * 1024;

    // While alive, large blocks asked for on the calling thread that would take the heap
    // more than `limitBytes` past `baseline` are refused, and `reason` is set to
    // `memoryReason` when one is; once `reason` is set (by this or by the watchdog), every
    // large block is refused. One per thread at a time; nested budgets are not supported.
    class RunBudget {
    public:
        RunBudget(std::int64_t baseline, std::size_t limitBytes, std::atomic<int>* reason, int memoryReason);
        ~RunBudget();
        RunBudget(const RunBudget&) = delete;
        RunBudget& operator=(const RunBudget&) = delete;

        // Whether a block of `bytes` may be handed out now; sets the reason when not.
        bool admit(std::size_t bytes);

    private:
        std::int64_t baseline_;
        std::int64_t limit_;
        std::atomic<int>* reason_;
        int memoryReason_;
    };

    // Whether this build can refuse blocks (false in sanitizer builds).
    static bool refusesLargeBlocks();
};

} // namespace tvq
