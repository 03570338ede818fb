#include "core/ProcessThreads.h"

#include "core/DirectoryEntries.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

namespace tvq {

namespace {

// The number a /proc or /sys file holds; SIZE_MAX when it is missing, "max" or no number.
std::size_t numberInFile(const std::string& path) {
    std::ifstream in(path);
    unsigned long long value = 0;
    if (!(in >> value)) return SIZE_MAX;
    return static_cast<std::size_t>(value);
}

// The pids.max of this process's cgroup (cgroup v2: the one line "0::/path").
std::size_t cgroupPidsMax() {
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("0::", 0) == 0)
            return numberInFile("/sys/fs/cgroup" + line.substr(3) + "/pids.max");
    return SIZE_MAX;
}

} // namespace

std::size_t threadCount() {
    return directoryEntryCount("/proc/self/task");
}

std::size_t threadLimit() {
    std::size_t limit = SIZE_MAX;
    rlimit nproc{};
    if (getrlimit(RLIMIT_NPROC, &nproc) == 0 && nproc.rlim_cur != RLIM_INFINITY)
        limit = static_cast<std::size_t>(nproc.rlim_cur);
    limit = std::min(limit, numberInFile("/proc/sys/kernel/threads-max"));
    limit = std::min(limit, cgroupPidsMax());
    const std::size_t maps = numberInFile("/proc/sys/vm/max_map_count");
    if (maps != SIZE_MAX) limit = std::min(limit, maps / 2);
    return limit;
}

} // namespace tvq
