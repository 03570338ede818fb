// Input reports come from a USB device: any bytes must decode without reading past the
// report. The same bytes as a control path and value must give a command that fits the
// 10-byte payload, or a refusal with its text.
#include "nodes/console/AirliteControls.h"
#include "nodes/console/AirliteReports.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly `size` bytes, so that the sanitizer sees any read beyond the report.
    const std::vector<uint8_t> report(data, data + size);
    const auto decoded = tvq::nodes::airlite::decodeInputReport(report.data(), report.size());
    if (!decoded.accepted && decoded.ignoredBecause.empty()) std::abort();
    if (decoded.values.size() > 16) std::abort();  // the widest report (0x04) sets 16 keys

    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string path = "/Airlite/ctrl/" + input.substr(0, split);
    const std::string value = split == std::string::npos ? std::string() : input.substr(split + 1);
    const auto command = tvq::nodes::airlite::encodeControl(path, value);
    if (command.bytes.size() > 10 || (!command.ok() && command.refusal.empty())) std::abort();
    return 0;
}
