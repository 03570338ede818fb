#pragma once
#include <string>
#include <vector>

namespace tvq {

// The non-empty segments of a '/'-separated path, in order; no trimming, unescaping or
// case change.
std::vector<std::string> splitPath(const std::string& path);

} // namespace tvq
