#include "automation/HeapAccounting.h"

#include "automation/SanitizerBuild.h"

#include <cerrno>
#include <cstdlib>
#include <malloc.h>

namespace tvq {

namespace {

// Threads add to one of these counters each, so that allocating threads seldom share a
// cache line; the heap in use is their sum. Constant-initialised: the allocator runs
// before any static constructor.
constexpr int kShards = 64;
struct alignas(64) Shard {
    std::atomic<std::int64_t> bytes{0};
};
Shard shards[kShards];
std::atomic<unsigned> nextShard{0};

// Initial-exec: reading these must never allocate, since the allocator itself reads them.
__attribute__((tls_model("initial-exec"))) thread_local int tlsShard = -1;
__attribute__((tls_model("initial-exec"))) thread_local HeapAccounting::RunBudget* tlsBudget = nullptr;
__attribute__((tls_model("initial-exec"))) thread_local std::uint64_t tlsAllocated = 0;

inline void count(std::int64_t delta) {
    int shard = tlsShard;
    if (shard < 0) {
        shard = static_cast<int>(nextShard.fetch_add(1, std::memory_order_relaxed) % kShards);
        tlsShard = shard;
    }
    if (delta > 0) tlsAllocated += static_cast<std::uint64_t>(delta);
    shards[shard].bytes.fetch_add(delta, std::memory_order_relaxed);
}

} // namespace

std::int64_t HeapAccounting::liveBytes() {
    std::int64_t sum = 0;
    for (const Shard& shard : shards) sum += shard.bytes.load(std::memory_order_relaxed);
    return sum;
}

std::uint64_t HeapAccounting::threadAllocatedBytes() { return tlsAllocated; }

HeapAccounting::RunBudget::RunBudget(std::int64_t baseline, std::size_t limitBytes, std::atomic<int>* reason,
                                     int memoryReason)
    : baseline_(baseline), limit_(static_cast<std::int64_t>(limitBytes)), reason_(reason),
      memoryReason_(memoryReason) {
    tlsBudget = this;
}

HeapAccounting::RunBudget::~RunBudget() {
    if (tlsBudget == this) tlsBudget = nullptr;
}

bool HeapAccounting::RunBudget::admit(std::size_t bytes) {
    if (bytes < kLargeBlock) return true;
    // A run already told to stop (its deadline passed) gets no large block either: a
    // built-in that never looks at the deadline but allocates as it goes ends there.
    if (reason_ && reason_->load(std::memory_order_relaxed) != 0) return false;
    const std::int64_t grown = liveBytes() - baseline_;
    if (bytes <= static_cast<std::size_t>(INT64_MAX / 2) && grown + static_cast<std::int64_t>(bytes) <= limit_)
        return true;
    if (reason_) {
        int none = 0;
        reason_->compare_exchange_strong(none, memoryReason_);
    }
    return false;
}

bool HeapAccounting::refusesLargeBlocks() { return !kSanitizerBuild; }

} // namespace tvq

#if TVQ_SANITIZER_BUILD

// The sanitizer owns malloc; it reports every block through these hooks but cannot be
// asked to refuse one.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                              void (*freeHook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
}

namespace {

void onMalloc(const volatile void*, std::size_t size) { tvq::count(static_cast<std::int64_t>(size)); }
void onFree(const volatile void* p) {
    if (p) tvq::count(-static_cast<std::int64_t>(__sanitizer_get_allocated_size(p)));
}
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);

} // namespace

#else

// glibc's allocator does the work; these wrappers count the blocks and refuse the large
// ones a script run may not have. glibc documents replacing these functions.
extern "C" {
void* __libc_malloc(std::size_t size);
void __libc_free(void* p);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {

inline bool admitted(std::size_t bytes) {
    tvq::HeapAccounting::RunBudget* budget = tvq::tlsBudget;
    if (!budget || bytes < tvq::HeapAccounting::kLargeBlock || budget->admit(bytes)) return true;
    errno = ENOMEM;
    return false;
}

inline void* counted(void* p) {
    if (p) tvq::count(static_cast<std::int64_t>(malloc_usable_size(p)));
    return p;
}

} // namespace

extern "C" {

void* malloc(std::size_t size) noexcept { return admitted(size) ? counted(__libc_malloc(size)) : nullptr; }

void free(void* p) noexcept {
    if (!p) return;
    tvq::count(-static_cast<std::int64_t>(malloc_usable_size(p)));
    __libc_free(p);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) return __libc_calloc(count, size); // fails as glibc fails it
    return admitted(bytes) ? counted(__libc_calloc(count, size)) : nullptr;
}

void* realloc(void* p, std::size_t size) noexcept {
    if (!p) return malloc(size);
    const std::size_t before = malloc_usable_size(p);
    if (size > before && !admitted(size - before)) return nullptr; // the old block stays as it was
    void* moved = __libc_realloc(p, size);
    if (moved) tvq::count(static_cast<std::int64_t>(malloc_usable_size(moved)) - static_cast<std::int64_t>(before));
    else if (size == 0) tvq::count(-static_cast<std::int64_t>(before)); // freed
    return moved;
}

void* reallocarray(void* p, std::size_t count, std::size_t size) noexcept {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(p, bytes);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    return admitted(size) ? counted(__libc_memalign(alignment, size)) : nullptr;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept { return memalign(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    const int saved = errno;
    void* p = memalign(alignment, size);
    errno = saved;
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(std::size_t size) noexcept { return admitted(size) ? counted(__libc_valloc(size)) : nullptr; }

void* pvalloc(std::size_t size) noexcept { return admitted(size) ? counted(__libc_pvalloc(size)) : nullptr; }

} // extern "C"

#endif
