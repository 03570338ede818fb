// Arbitrary frame header sequences and text payloads from a browser: the frame checks must
// never crash, and the UTF-8 check must agree with a plain decoder.
#include "service/live/WsClientFrames.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Decodes code point by code point and checks the value range of each form (RFC 3629):
// a second, independent reading of the same rules.
bool reference(std::string_view s)
{
    std::size_t at = 0;
    while (at < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[at]);
        int more = 0;
        uint32_t cp = 0, min = 0;
        if (b < 0x80) {
            ++at;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            more = 1, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            more = 2, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            more = 3, cp = b & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (at + more >= s.size())
            return false;
        for (int i = 1; i <= more; ++i) {
            const unsigned char c = static_cast<unsigned char>(s[at + i]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        at += more + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // First byte: how many headers (three bytes each: flags, mask bit, length) come first.
    const std::size_t headers = std::min<std::size_t>(data[0] % 16, (size - 1) / 3);
    tvq::WsClientFrames rules;
    for (std::size_t i = 0; i < headers; ++i) {
        const uint8_t* h = data + 1 + 3 * i;
        const int code = rules.check(h[0], (h[1] & 1) != 0, std::size_t(h[2]) * 3);
        if (code != 0 && code != tvq::WsClientFrames::kProtocolError)
            std::abort();
    }
    const std::size_t used = 1 + 3 * headers;
    const std::string_view text(reinterpret_cast<const char*>(data + used), size - used);
    if (tvq::WsClientFrames::validUtf8(text) != reference(text))
        std::abort();
    return 0;
}
