#pragma once
#include <cstddef>

namespace tvq {

// Threads this process runs now (entries of /proc/self/task); 0 when that cannot be read.
std::size_t threadCount();

// How many threads this process may run at most: the lowest of the soft RLIMIT_NPROC, the
// kernel's threads-max, the pids.max of the service's cgroup and half of vm.max_map_count
// (each thread's stack and its guard page are two mappings). SIZE_MAX when none is known.
std::size_t threadLimit();

} // namespace tvq
