// Arbitrary frame header sequences and text payloads from a browser: the frame checks must
// never crash, and the UTF-8 check must agree with the standard library's decoder.
#include "service/WsClientFrames.h"

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string_view>

namespace {

// C.UTF-8's decoder refuses the same sequences RFC 3629 does.
bool reference(std::string_view s)
{
    std::mbstate_t state{};
    std::size_t at = 0;
    while (at < s.size()) {
        wchar_t wc = 0;
        const std::size_t n = std::mbrtowc(&wc, s.data() + at, s.size() - at, &state);
        if (n == std::size_t(-1) || n == std::size_t(-2))
            return false;
        at += n == 0 ? 1 : n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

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
