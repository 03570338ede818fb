#include "core/FreeMemory.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tvq {

void limitRetainedFreeMemory() noexcept {
#if defined(__GLIBC__)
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
