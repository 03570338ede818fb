// Device input reaches the decoder, rule values and paths the encoder: any bytes must
// decode to a channel in 1..16 and encode to at most one message of the byte limit.
#include "nodes/control/MidiCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tvq::nodes::midi;
    const Bytes message(data, data + size);
    const Decoded decoded = decodeMidiMessage(message);
    if (decoded.kind.empty() != decoded.value.empty()) std::abort();
    if (!decoded.kind.empty()) {
        const int channel = std::atoi(decoded.value.c_str());
        if (channel < 1 || channel > 16 || !isMidiKind(decoded.kind)) std::abort();
    }
    if (midiHex(message).size() != (size == 0 ? 0 : size * 3 - 1)) std::abort();

    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string path = split == std::string::npos ? "/Send/raw" : input.substr(0, split);
    const std::string command = split == std::string::npos ? input : input.substr(split + 1);
    const int channel = channelFromPath(path);
    if (channel < 0 || channel > 16) std::abort();
    Bytes out;
    const EncodeResult result = encodeMidiCommand(path, command, out);
    if (result == EncodeResult::Ok ? (out.empty() || out.size() > kMaxMessageBytes) : !out.empty()) std::abort();
    return 0;
}
