/*
 * Steps back from maxBytes by at most three bytes to find a character's start; if none is there,
 * the cut stays at maxBytes.
 */
#include "nodes/common/Utf8Cut.h"

namespace tvq::nodes {

std::size_t utf8CutLength(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    const auto continuation = [&text](std::size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
    std::size_t cut = maxBytes;
    while (cut > 0 && maxBytes - cut < 3 && continuation(cut)) --cut;
    return continuation(cut) ? maxBytes : cut;
}

} // namespace tvq::nodes
