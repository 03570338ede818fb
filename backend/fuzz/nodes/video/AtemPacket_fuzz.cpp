// Datagrams from an ATEM switcher: the block walk and the node's store of what it found must
// never crash, and an acknowledgement always echoes the packet's own session and packet id.
#include "nodes/video/AtemPacket.h"
#include "nodes/video/BlackmagicAtemImpl.h"

#include <Poco/Logger.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tvq::nodes;
    static Poco::Logger& logger = []() -> Poco::Logger& {
        Poco::Logger& l = Poco::Logger::get("fuzz.atem");
        l.setLevel(Poco::Message::PRIO_FATAL);
        return l;
    }();
    static BlackmagicAtemImpl node("f", "fuzz", "127.0.0.1", 1, "", &logger);

    const AtemBlocks blocks = readAtemBlocks(data, size);
    if (blocks.productName && blocks.productName->size() > size) std::abort();
    node.parsePacket(data, size);
    if (atemWantsAck(data, size)) {
        const auto ack = atemAck(data);
        if (ack[0] != 0x80 || ack[1] != 0x0C || ack[2] != data[2] || ack[3] != data[3] || ack[4] != data[10] ||
            ack[5] != data[11])
            std::abort();
    }
    node.tree();
    return 0;
}
