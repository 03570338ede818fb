// Input reports come from a USB device: any bytes must decode without reading past the
// report, and a decoded switch report covers only switches inside it. The same bytes as an
// LED path and value must give a command that fits the 8-byte payload, or a refusal.
#include "nodes/console/AirenceReports.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly `size` bytes, so that the sanitizer sees any read beyond the report.
    const std::vector<uint8_t> report(data, data + size);
    const auto decoded = tvq::nodes::airence::decodeInputReport(report.data(), report.size());
    using Kind = tvq::nodes::airence::InputReport::Kind;
    if (decoded.kind == Kind::Switches && decoded.switches.size() > tvq::nodes::airence::airenceSwitchTable().size())
        std::abort();
    if (decoded.kind == Kind::Ignored && decoded.ignoredBecause.empty()) std::abort();

    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string path = "/Airence/leds/" + input.substr(0, split);
    const std::string value = split == std::string::npos ? std::string() : input.substr(split + 1);
    const auto command = tvq::nodes::airence::encodeLedCommand(path, value);
    if (command.bytes.size() > 8) std::abort();
    return 0;
}
