#pragma once
#include <cstddef>

namespace tvq {

// Descriptors this process has open now (entries of /proc/self/fd); 0 when that cannot be read.
std::size_t openDescriptorCount();

// The soft limit of open descriptors (RLIMIT_NOFILE); SIZE_MAX when unlimited or unknown.
std::size_t descriptorLimit();

} // namespace tvq
