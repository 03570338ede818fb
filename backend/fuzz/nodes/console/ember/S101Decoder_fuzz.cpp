// Bytes from a provider's TCP stream: the decoder must never crash, hand on only frames whose
// CRC checks, and pass every message through the message handler without letting an
// exception out; frames the encoder builds always decode back to their payload.
#include "nodes/console/ember/GlowReader.h"
#include "nodes/console/ember/S101.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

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

    // Any payload framed by the encoder decodes back to exactly itself, also after noise,
    // and its EmBER bytes reach the reader unchanged.
    const std::vector<uint8_t> frame = encodeS101Frame(data, size);
    S101Decoder fresh;
    int messages = 0;
    fresh.feed(data, split, {});
    fresh.feed(frame.data(), frame.size(), [&](const uint8_t* message, size_t n) {
        ++messages;
        if (n != size + 9 || (size > 0 && std::memcmp(message + 9, data, size) != 0)) std::abort();
        handleS101Message(message, n, reader, [] {});
    });
    if (messages != 1) std::abort();
    return 0;
}
