// Replies of a BrightSign player's legacy web server and the texts built for it: the user
// variable scan, the entity unescaping and the encoders must never crash.
#include "nodes/video/BrightSignText.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& [name, value] : tvq::nodes::parseUserVars(text)) {
        if (name.empty()) __builtin_trap(); // empty names are never stored
        (void)value;
    }
    tvq::nodes::xmlUnescape(text);
    tvq::nodes::formUrlEncode(text);
    tvq::nodes::stripBrightSignPrefix(text);
    return 0;
}
