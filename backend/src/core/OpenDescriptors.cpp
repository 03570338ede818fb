#include "core/OpenDescriptors.h"

#include <dirent.h>
#include <sys/resource.h>

#include <cstdint>

namespace tvq {

std::size_t openDescriptorCount() {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return 0;
    std::size_t count = 0;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') ++count;
    closedir(dir);
    return count > 0 ? count - 1 : 0; // the listing's own descriptor
}

std::size_t descriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    return static_cast<std::size_t>(limit.rlim_cur);
}

} // namespace tvq
