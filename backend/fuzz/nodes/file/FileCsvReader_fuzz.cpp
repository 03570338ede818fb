// Feeds arbitrary bytes through the CSV reader; the first byte picks header and delimiter.
#include "nodes/file/CsvReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char delimiters[] = {0, ',', ';', '\t', '|'};
    tvq::nodes::FileOptions options;
    options.header = (data[0] & 1) != 0;
    options.delimiter = delimiters[(data[0] >> 1) % 5];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    tvq::nodes::parseFileContent(bytes, tvq::nodes::kFormatCsv, options);
    return 0;
}
