#pragma once
#include "core/DataPoint.h"

#include <cstdint>
#include <string>

namespace tvq {

// "host:port" as the source and destination addresses write it. A missing, invalid or
// out-of-range port leaves the whole text as host and port 0 (so IPv6 literals stay whole).
// Always returns true.
bool splitHostPort(const std::string& text, std::string& host, uint16_t& port);

// The key of a source: protocol "://" ip path, joined with nothing between them.
std::string sourceKey(const DataPoint& entry);

} // namespace tvq
