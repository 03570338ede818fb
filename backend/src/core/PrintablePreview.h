#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tvq {

// Single-line log form of any byte string: control bytes (below 0x20 and 0x7F) become
// "\xHH"; output beyond maxBytes is cut on a UTF-8 character boundary and marked with
// "..." and, when withTotal is set, " (N bytes)" with the input's length. Never fails.
std::string printablePreview(std::string_view text, std::size_t maxBytes, bool withTotal);

// Fixed uses: 200 and 1000 bytes, both with the total.
std::string previewText(std::string_view text);
std::string previewLong(std::string_view text);

} // namespace tvq
