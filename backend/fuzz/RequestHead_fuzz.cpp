// Arbitrary bytes as the start of a request: the head check must agree with a plain search
// for the blank line that ends a head.
#include "service/RequestHead.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool reference(std::string_view s)
{
    std::size_t at = s.find_first_not_of("\r\n");
    if (at == std::string_view::npos)
        return false;
    for (std::string_view end : {"\n\n", "\n\r\n"})
        if (s.find(end, at) != std::string_view::npos)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (tvq::RequestHead::complete(bytes) != reference(bytes))
        std::abort();
    return 0;
}
