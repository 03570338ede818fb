// Texts that reach the service from outside: the stored password record, Host headers and
// REST request targets.

#include "api/ApiReply.h"
#include "service/front/RequestChecks.h"
#include "service/sessions/SessionAuth.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int iterations = 0;
    std::string salt, hash;
    if (tvq::SessionAuth::parseStoredHash(text, iterations, salt, hash)) {
        if (iterations <= 0 || salt.empty() || hash.empty() || salt.find('$') != std::string::npos)
            __builtin_trap();
    }
    (void)tvq::hostOnly(text);
    for (const std::string& seg : tvq::splitApiPath(text))
        if (seg.empty() || seg.find('/') != std::string::npos) __builtin_trap();
    return 0;
}
