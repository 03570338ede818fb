#pragma once
#include <cstddef>
#include <fstream>
#include <string>

namespace tvq::test {

// The process's resident set in bytes (VmRSS of /proc/self/status); 0 when unreadable.
inline std::size_t residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
    return 0;
}

constexpr std::size_t kMiB = 1024 * 1024;

} // namespace tvq::test
