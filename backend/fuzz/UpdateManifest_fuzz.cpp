// The update manifest and version texts as a server could send them.
#include "service/UpdateCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tvq::UpdateInfo info;
    if (tvq::readManifest(text, info)) {
        if (!tvq::isSha256Text(info.sha256) || info.latest.empty() || info.url.empty()) __builtin_trap();
        (void)tvq::versionNumber(info.latest);
    }
    (void)tvq::versionNumber(text);
    return 0;
}
