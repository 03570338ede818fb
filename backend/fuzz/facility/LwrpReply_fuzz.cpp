// Routing-protocol replies come from devices on the network: any text must parse without
// failing, with destination numbers in range and channels that fit their 16 bits.
#include "facility/LwrpCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    tvq::LwrpDeviceInfo info;
    const bool ok = tvq::readLwrpReply(reply, info);
    if (!ok && !info.destinations.empty()) std::abort();
    for (const auto& d : info.destinations) {
        if (d.port < 1 || d.port > 65535) std::abort();
        if (d.channel < 0 || d.channel > 65535) std::abort();
        if (d.sourceIp.empty() && d.channel != 0) std::abort();
    }
    if (info.numDest < 0) std::abort();
    (void)tvq::lwrpReplyIsError(reply);
    (void)tvq::lwrpReplyComplete(reply);
    return 0;
}
