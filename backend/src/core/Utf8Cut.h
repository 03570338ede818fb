#pragma once
#include <cstddef>
#include <string_view>

namespace tvq {

// Longest prefix of at most maxBytes that does not split a UTF-8 sequence. Only the bytes
// of one character (at most three continuation bytes) are given back; in text that is not
// UTF-8 the cut stays at maxBytes.
std::size_t utf8CutLength(std::string_view text, std::size_t maxBytes);

} // namespace tvq
