/*
 * Tells how many descriptors the process has open and how many it may open.
 */
#include "core/OpenDescriptors.h"

#include "core/DirectoryEntries.h"

#include <sys/resource.h>

#include <cstdint>

namespace tvq {

std::size_t openDescriptorCount() {
    const std::size_t count = directoryEntryCount("/proc/self/fd");
    // 11 entries give 10; 0 stays 0 instead of wrapping around.
    return count > 0 ? count - 1 : 0; // the listing's own descriptor
}

std::size_t descriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    return static_cast<std::size_t>(limit.rlim_cur);
}

} // namespace tvq
