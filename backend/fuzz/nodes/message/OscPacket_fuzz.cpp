// Rule values and node paths reach the OSC encoder unchecked: any bytes must give a
// well-formed packet (every block a multiple of four bytes) and never crash.
#include "nodes/message/OscPacket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string address = split == std::string::npos ? "/a/@value" : input.substr(0, split);
    const std::string value = split == std::string::npos ? input : input.substr(split + 1);

    std::string description;
    const std::string packet = tvq::nodes::encodeOscMessage("/a", value, description);
    if (packet.size() % 4 != 0) std::abort();

    if (tvq::nodes::hasValueSegment(address)) {
        const std::string substituted = tvq::nodes::substituteValue(address, value);
        if (tvq::nodes::isValidOscAddress(substituted)) {
            const std::string message = tvq::nodes::encodeOscMessage(substituted, std::string(), description);
            if (message.size() % 4 != 0 || message.compare(0, substituted.size(), substituted) != 0) std::abort();
        }
    }
    return 0;
}
