/*
 * Tunes glibc's malloc and trims its heap on request; built without glibc, both calls do nothing.
 */
#include "core/FreeMemory.h"

#include <algorithm>
#include <cstdlib>  // defines __GLIBC__ on glibc
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tvq {

// hardware_concurrency() may report 0 when unknown: 0 or 1 becomes 2, and 16 becomes 4.
unsigned mallocArenasFor(unsigned cores) noexcept { return std::clamp(cores, 2u, kMostMallocArenas); }

void limitRetainedFreeMemory() noexcept {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, static_cast<int>(mallocArenasFor(std::thread::hardware_concurrency())));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kFreeMemoryKeptPerArena));
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMappingFrom));
#endif
}

void releaseFreeMemory() noexcept {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace tvq
