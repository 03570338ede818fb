// Bytes from a WheatNet-IP surface: any stream must cut into lines and reports without
// crashing, and a report's parts must come from the line.
#include "nodes/console/WheatstoneFrames.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tvq::nodes;
    WheatstoneLineCutter cutter;
    const std::size_t half = size / 2;
    for (const auto part : {std::pair<std::size_t, std::size_t>{0, half}, {half, size - half}}) {
        for (const auto& line : cutter.feed(reinterpret_cast<const char*>(data) + part.first, part.second)) {
            if (line.empty() || line.find('\n') != std::string::npos) std::abort();
            const auto report = parseWheatstoneLine(line);
            if (report && (line.find(report->input) == std::string::npos || !isWheatstoneInputNumber(report->input)))
                std::abort();
        }
    }
    const std::string value(reinterpret_cast<const char*>(data), size);
    if (wheatstoneFaderRefusal(value).empty() && value.find_first_of("<>|\n") != std::string::npos) std::abort();
    return 0;
}
