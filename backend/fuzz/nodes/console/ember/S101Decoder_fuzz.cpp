// Bytes from a provider's TCP stream: the decoder must never crash, hand on only frames whose
// CRC checks, and pass every message through the message handler without letting an
// exception out.
#include "nodes/console/ember/GlowReader.h"
#include "nodes/console/ember/S101.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tvq::nodes::ember;
    S101Decoder decoder;
    GlowReader reader([](GlowElement&&) {});
    // Feed in two chunks so frames split across reads are exercised too.
    const size_t split = size > 0 ? data[0] % (size + 1) : 0;
    auto onMessage = [&](const uint8_t* message, size_t n) {
        if (n > kMaxS101FrameBytes) std::abort();
        handleS101Message(message, n, reader, [] {});
    };
    decoder.feed(data, split, onMessage);
    decoder.feed(data + split, size - split, onMessage);
    return 0;
}
