#include "core/PrintablePreview.h"

#include <algorithm>

namespace tvq {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Drops a character that the cut would split: trailing continuation bytes, then their lead.
void trimPartialCharacter(std::string& out) {
    while (!out.empty() && isContinuation(static_cast<unsigned char>(out.back()))) out.pop_back();
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
}

} // namespace

std::string printablePreview(std::string_view text, std::size_t maxBytes, bool withTotal) {
    static const char hex[] = "0123456789ABCDEF";
    const auto kept = [](unsigned char c) { return c >= 0x20 && c != 0x7F; };
    std::string out;
    out.reserve(text.size() < maxBytes ? text.size() : maxBytes + 24);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (out.size() >= maxBytes) {
            if (isContinuation(c)) trimPartialCharacter(out);
            out += "...";
            if (withTotal) {
                out += " (";
                out += std::to_string(text.size());
                out += " bytes)";
            }
            return out;
        }
        if (!kept(c)) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0x0F];
            ++i;
            continue;
        }
        // A firing logs every value it sends: the bytes kept as they are go over in one piece,
        // as far as the cut.
        const std::size_t limit = i + std::min(maxBytes - out.size(), text.size() - i);
        std::size_t end = i + 1;
        while (end < limit && kept(static_cast<unsigned char>(text[end]))) ++end;
        out.append(text.data() + i, end - i);
        i = end;
    }
    return out;
}

std::string previewText(std::string_view text) { return printablePreview(text, 200, true); }

std::string previewLong(std::string_view text) { return printablePreview(text, 1000, true); }

} // namespace tvq
