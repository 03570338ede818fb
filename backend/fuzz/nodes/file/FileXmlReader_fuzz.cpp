// Feeds arbitrary bytes through decoding and the XML reader of the File node.
#include "nodes/file/XmlReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    tvq::nodes::parseFileContent(bytes, tvq::nodes::kFormatXml, tvq::nodes::FileOptions{});
    return 0;
}
