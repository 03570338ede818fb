/*
 * Translates between raw console reports and named values, with no I/O and no state beyond one
 * table built on first use. Incoming bytes go through decodeInputReport, which picks a kind by the
 * type byte and reads switch bits through airenceSwitchTable. In the other direction
 * encodeLedCommand splits a path and value, passes the words to parseLedColour and splitBlink, and
 * returns either payload bytes or a refusal text. Decoding reports bad input in the result's
 * ignoredBecause, so a caller checks the returned object and not an exception.
 */
#include "nodes/console/AirenceReports.h"

#include "core/PrintablePreview.h"
#include "nodes/console/hid/HidAccess.h"

#include <cstdio>

namespace tvq::nodes::airence {

namespace {

const char kLedPrefix[] = "/Airence/leds/";

std::string hexByte(uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

hid::ConsoleCommand refuse(std::string text) {
    hid::ConsoleCommand command;
    command.refusal = std::move(text);
    return command;
}

// Splits "A[,B[,speed]]": B defaults to "none" and the speed to "normal"; further commas
// stay in the speed word. Nothing is trimmed.
void splitBlink(const std::string& value, std::string& first, std::string& second, std::string& speed) {
    // Defaults go in first so that both early returns leave them standing. "red,green,fast" gives
    // "red", "green" and "fast"; "red," gives an empty second word, which parseLedColour also maps
    // to 0.
    second = "none";
    speed = "normal";
    const std::size_t comma = value.find(',');
    if (comma == std::string::npos) {
        first = value;
        return;
    }
    first = value.substr(0, comma);
    const std::string rest = value.substr(comma + 1);
    const std::size_t comma2 = rest.find(',');
    if (comma2 == std::string::npos) {
        second = rest;
        return;
    }
    second = rest.substr(0, comma2);
    speed = rest.substr(comma2 + 1);
}

} // namespace

const std::vector<SwitchEntry>& airenceSwitchTable() {
    // Built once on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<SwitchEntry> table = [] {
        std::vector<SwitchEntry> entries;
        // Eight LEDs share a byte, starting at byte 2: n = 9 gives byte 2 + 8 / 8 = 3, bit 0, and
        // n = 24 gives byte 4, bit 7.
        for (int n = 1; n <= 24; ++n)
            entries.push_back({"SW_LED_" + std::to_string(n), static_cast<std::size_t>(2 + (n - 1) / 8), (n - 1) % 8});
        entries.push_back({"SW_ENCODER", 5, 0});
        entries.push_back({"SW_NONSTOP", 5, 1});
        for (int usb = 1; usb <= 4; ++usb) {
            // Two USB channels share a byte, three bits each: channel 3 takes byte 7 bits 0 to 2,
            // channel 4 takes byte 7 bits 3 to 5.
            const std::size_t byte = usb <= 2 ? 6 : 7;
            const int firstBit = (usb % 2 == 1) ? 0 : 3;
            const std::string prefix = "SW_USB" + std::to_string(usb) + "_";
            entries.push_back({prefix + "FADERSTART", byte, firstBit});
            entries.push_back({prefix + "ON", byte, firstBit + 1});
            entries.push_back({prefix + "CUE", byte, firstBit + 2});
        }
        return entries;
    }();
    return table;
}

InputReport decodeInputReport(const uint8_t* bytes, std::size_t count) {
    InputReport report;
    if (count < 2) {
        report.ignoredBecause = "short report (" + std::to_string(count) + " bytes)";
        return report;
    }
    const uint8_t type = bytes[1];
    switch (type) {
    case 0x81:
        // The break leads to the "too short" text after the switch; a complete report returns from
        // inside its case.
        if (count < 4) break;
        report.kind = InputReport::Kind::Firmware;
        report.firmware = std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
        return report;
    case 0x85:
    case 0xC5:
        report.kind = InputReport::Kind::Switches;
        // Entries whose byte lies past the end are left out instead of being reported as off, so a
        // 4-byte report yields only SW_LED_1 to SW_LED_16.
        for (const SwitchEntry& entry : airenceSwitchTable())
            if (entry.byteIndex < count) report.switches.emplace_back(entry.name, (bytes[entry.byteIndex] >> entry.bit) & 1);
        return report;
    case 0xC6:
    case 0xC7:
        if (count < 3) break;
        report.kind = InputReport::Kind::Encoder;
        report.direction = type == 0xC6 ? 1 : -1;
        report.value = bytes[2];
        return report;
    default:
        report.ignoredBecause = "unknown report type " + hexByte(type);
        return report;
    }
    report.ignoredBecause = "report type " + hexByte(type) + " too short (" + std::to_string(count) + " bytes)";
    return report;
}

int parseLedColour(const std::string& text) {
    const std::string word = hid::toLower(text);
    if (word == "none" || word == "off" || word == "0" || word.empty()) return 0;
    if (word == "red" || word == "1") return 1;
    if (word == "green" || word == "2") return 2;
    if (word == "yellow" || word == "3") return 3;
    return -1;
}

hid::ConsoleCommand encodeLedCommand(const std::string& path, const std::string& value) {
    // A path shorter than the prefix compares unequal too, so the substr below starts inside the
    // string or at its end.
    if (path.compare(0, sizeof kLedPrefix - 1, kLedPrefix) != 0) return refuse("bad path '" + path + "'");
    const std::string rest = path.substr(sizeof kLedPrefix - 1);
    const std::size_t slash = rest.find('/');
    if (rest.empty() || slash == std::string::npos) return {};
    const std::string index = rest.substr(0, slash);
    const std::string field = rest.substr(slash + 1);

    // 0xFF stands for all LEDs in the payload; a single LED is sent with its number as written, 1
    // to 24, not counted from zero.
    uint8_t led = 0xFF;
    if (hid::toLower(index) != "all") {
        const long number = hid::decimalItem(index);
        // An empty command, with neither bytes nor refusal text, is the silent outcome; a result
        // of 0 or 25 goes on to the range check and gets a text.
        if (number < 0) return {};
        if (number < 1 || number > 24) return refuse("LED index out of range: " + index);
        led = static_cast<uint8_t>(number);
    }

    if (field == "color") {
        const int colour = parseLedColour(value);
        if (colour < 0) return refuse("unknown colour '" + printablePreview(value, 200, true) + "'");
        // The first byte equals the payload length, here 4 and for blink 6. Path
        // "/Airence/leds/3/color" with "green" becomes 04 02 03 02.
        return {{0x04, 0x02, led, static_cast<uint8_t>(colour)}, {}};
    }
    if (field == "blink") {
        std::string first, second, speedWord;
        splitBlink(value, first, second, speedWord);
        // Each parser signals an unknown word with a negative number, so one check covers all
        // three before the casts to bytes, where -1 would turn into 0xFF.
        const int c1 = parseLedColour(first), c2 = parseLedColour(second), speed = hid::parseBlinkSpeed(speedWord);
        if (c1 < 0 || c2 < 0 || speed < 0) return refuse("bad blink spec '" + printablePreview(value, 200, true) + "'");
        return {{0x06, 0x03, led, static_cast<uint8_t>(c1), static_cast<uint8_t>(c2), static_cast<uint8_t>(speed)}, {}};
    }
    return refuse("unknown field '" + field + "'");
}

} // namespace tvq::nodes::airence
