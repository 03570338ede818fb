// Feeds arbitrary bytes through decoding, the JSON parser set-up and the field walk.
#include "nodes/file/JsonReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    tvq::nodes::parseFileContent(bytes, tvq::nodes::kFormatJson, tvq::nodes::FileOptions{});
    return 0;
}
