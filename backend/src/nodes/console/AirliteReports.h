#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tvq::nodes::airlite {

// One decoded input report: the keys (below "/Airlite/state/") it sets with their texts,
// and the firmware version when it carries one.
struct InputReport {
    bool accepted = false;          // counts as an event; false: ignored, see ignoredBecause
    std::string ignoredBecause;
    uint8_t command = 0;            // byte 1 without its two top bits
    bool known = false;             // a command this decoder understands
    std::optional<std::string> firmware;
    std::vector<std::pair<std::string, std::string>> values;
};

// Framing: byte 0 counts the meaningful bytes (itself included) when it lies in 2..10 and
// below the read length, else the whole read counts; byte 1 is the command with bit 7 set.
InputReport decodeInputReport(const uint8_t* bytes, std::size_t length);

// Metering byte: ((b & 0x3F) - 50) as the integer part, (b >> 6) quarters as "%02d" after it.
std::string meteringText(uint8_t byte);

// State requests sent after every opening, in this order (each as 0x02, command | 0x40).
const std::vector<uint8_t>& stateRequestCommands();

} // namespace tvq::nodes::airlite
