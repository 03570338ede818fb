#pragma once
// A size as people read it in a refusal: "64 MiB", "16.4 MiB" (one decimal unless whole).

#include <cstdint>
#include <string>

namespace tvq {

inline std::string mibText(std::uint64_t bytes) {
    constexpr std::uint64_t kMiB = 1024 * 1024;
    if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    const std::uint64_t tenths = (bytes * 10 + kMiB / 2) / kMiB;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MiB";
}

}  // namespace tvq
