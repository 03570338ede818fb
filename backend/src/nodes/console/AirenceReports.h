#pragma once
#include "nodes/console/hid/HidAccess.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvq::nodes::airence {

// One switch of the console: the bit of an input-report byte that carries it.
struct SwitchEntry {
    std::string name;
    std::size_t byteIndex;
    int bit;
};

// The 38 switches in report order: SW_LED_1..24, the encoder push, non-stop and the four
// USB channels' fader start, on and cue.
const std::vector<SwitchEntry>& airenceSwitchTable();

// What one input report says. Byte 0 is never looked at; byte 1 is the report type.
struct InputReport {
    enum class Kind { Ignored, Firmware, Switches, Encoder };
    Kind kind = Kind::Ignored;
    std::string firmware;                         // Firmware: "major.minor"
    std::vector<std::pair<std::string, bool>> switches;  // Switches: entries inside the report
    int direction = 0;                            // Encoder: 1 or -1
    int value = 0;                                // Encoder: 0..255
    std::string ignoredBecause;                   // Ignored: why, for the debug line
};

InputReport decodeInputReport(const uint8_t* bytes, std::size_t count);

// "none"/"off"/"0"/"" 0, "red"/"1" 1, "green"/"2" 2, "yellow"/"3" 3, else -1 (case-insensitive).
int parseLedColour(const std::string& text);

// "/Airence/leds/<1..24|all>/<color|blink>" with its value. A path without a field, an
// empty index and one that is not a number are refused without a log line.
hid::ConsoleCommand encodeLedCommand(const std::string& path, const std::string& value);

// Output payloads sent after every opening: firmware version and switch states.
inline constexpr uint8_t kRequestFirmware[] = {0x02, 0x41};
inline constexpr uint8_t kRequestSwitches[] = {0x02, 0x45};

} // namespace tvq::nodes::airence
