/*
 * Shortens text to a byte limit, stepping the cut back to the start of a character.
 */
#include "core/Utf8Cut.h"

namespace tvq {

std::size_t utf8CutLength(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    const auto continuation = [&text](std::size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
    std::size_t cut = maxBytes;
    while (cut > 0 && maxBytes - cut < 3 && continuation(cut)) --cut;
    // Still a continuation byte after three steps: no valid UTF-8 here.
    return continuation(cut) ? maxBytes : cut;
}

} // namespace tvq
