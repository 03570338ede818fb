#pragma once
#include <cstddef>
#include <fstream>
#include <string>

#include "automation/SanitizerBuild.h"

namespace tvq::test {

// A size line of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when unreadable.
inline std::size_t statusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0) return std::stoul(line.substr(key.size() + 1)) * 1024;
    return 0;
}

// The process's resident set in bytes.
inline std::size_t residentBytes() { return statusBytes("VmRSS"); }

// A sanitizer's allocator keeps freed blocks in quarantine and adds shadow memory, so the
// resident set of such a build says nothing about what our tables hold: memory bounds are
// asserted only in plain builds (the sizes of the tables are asserted in every build).
constexpr bool kResidentBoundsApply = !kSanitizerBuild;

constexpr std::size_t kMiB = 1024 * 1024;

} // namespace tvq::test
