#pragma once
#include <cstdint>
#include <string>

namespace tvq {

// One row of the log table, listed newest first.
struct LogRow {
    int64_t id = 0;
    int64_t ts = 0; // Unix seconds
    std::string source;
    std::string level;
    std::string message;
};

} // namespace tvq
