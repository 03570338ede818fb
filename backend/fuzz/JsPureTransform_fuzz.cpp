// Rule code typed by users: the reader must stay inside the text, and nothing it accepts may
// leave it in a state (an open string, a comment) that hides the code that follows.
#include "automation/JsPureTransform.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string code(reinterpret_cast<const char*>(data), size);
    if (!tvq::isPureTransform(code)) return 0;
    for (const char* tail : {"\n;Object.prototype.x = 1", "\n;a.b = 1", "\n;x = 1", "\n;f()", "\n;[1]"})
        if (tvq::isPureTransform(code + tail)) __builtin_trap();
    return 0;
}
