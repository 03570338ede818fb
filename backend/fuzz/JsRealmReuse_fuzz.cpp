// Rule code typed by users: the reader must stay inside the text, and nothing it accepts
// may leave it in a state (an open string or comment) that hides the code that follows.
#include "automation/JsRealmReuse.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string code(reinterpret_cast<const char*>(data), size);
    tvq::mayReuseGlobalAfter(code);
    if (tvq::mayReuseGlobalAfter(code + "\n;Object.prototype.x = 1")) std::abort();
    if (tvq::mayReuseGlobalAfter(code + "\n;a.b = 1")) std::abort();
    return 0;
}
