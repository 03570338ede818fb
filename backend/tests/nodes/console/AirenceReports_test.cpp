// Airence input reports and LED commands, bytes in and out, no device.
#include "nodes/console/AirenceReports.h"

#include <gtest/gtest.h>

namespace tvq::nodes::airence {
namespace {

// Hands over the vector's real length, so a case can let byte 0 disagree with what was read. An
// empty vector arrives as size 0 with a data() that may be null, so the decoder has to check the
// size before it reads a byte.
InputReport decode(std::vector<uint8_t> bytes) { return decodeInputReport(bytes.data(), bytes.size()); }

// The "=" right after the name and the space after the value make substring searches exact:
// "SW_LED_1=1 " can't match SW_LED_11, and the order of the table doesn't matter.
std::string bitsOf(const InputReport& report) {
    std::string text;
    for (const auto& [name, on] : report.switches) text += name + "=" + (on ? "1 " : "0 ");
    return text;
}

// byteIndex counts from the start of the report, the two header bytes included. Entry 8 sits at
// byte 2 + 8/8 = 3, and entry 23 at byte 2 + 23/8 = 4, bit 23 % 8 = 7. The formula ends with the
// LED switches: entry 31 is at byte 6, bit 5, where it would give byte 5, bit 7.
TEST(AirenceReports, SwitchTable) {
    const auto& table = airenceSwitchTable();
    // Has to be fatal, since the checks below index the table up to entry 37.
    ASSERT_EQ(table.size(), 38u);
    EXPECT_EQ(table[0].name, "SW_LED_1");
    EXPECT_EQ(table[8].name, "SW_LED_9");
    EXPECT_EQ(table[8].byteIndex, 3u);
    EXPECT_EQ(table[23].byteIndex, 4u);
    EXPECT_EQ(table[23].bit, 7);
    EXPECT_EQ(table[25].name, "SW_NONSTOP");
    EXPECT_EQ(table[31].name, "SW_USB2_CUE");
    EXPECT_EQ(table[31].byteIndex, 6u);
    EXPECT_EQ(table[31].bit, 5);
    EXPECT_EQ(table[37].name, "SW_USB4_CUE");
    EXPECT_EQ(table[37].byteIndex, 7u);
    EXPECT_EQ(table[37].bit, 5);
}

TEST(AirenceReports, SwitchesFirmwareAndEncoder) {
    // 0x81 in byte 2 sets bits 0 and 7, LED switches 1 and 8. 0x80 in byte 4 is LED switch 24,
    // 0x02 in byte 5 is non-stop, 0x12 in byte 6 holds the two USB "ON" bits 1 and 4, and 0x20 in
    // byte 7 is the USB4 cue.
    InputReport full = decode({0x08, 0x85, 0x81, 0x00, 0x80, 0x02, 0x12, 0x20});
    ASSERT_EQ(full.kind, InputReport::Kind::Switches);
    ASSERT_EQ(full.switches.size(), 38u);
    const std::string bits = bitsOf(full);
    for (const char* on : {"SW_LED_1=1", "SW_LED_8=1", "SW_LED_24=1", "SW_NONSTOP=1", "SW_USB1_ON=1", "SW_USB2_ON=1",
                           "SW_USB4_CUE=1"})
        EXPECT_NE(bits.find(std::string(on) + " "), std::string::npos) << on;
    EXPECT_NE(bits.find("SW_LED_2=0 "), std::string::npos);
    EXPECT_NE(bits.find("SW_ENCODER=0 "), std::string::npos);

    // Six bytes cover the LED switches, the encoder push and non-stop only.
    InputReport six = decode({0x06, 0xC5, 0, 0, 0, 0x01});
    // Switches whose byte lies past the end of the report are left out, not reported as 0, which
    // leaves 24 + 2 = 26 entries. Command 0xC5 decodes just as 0x85 does.
    ASSERT_EQ(six.switches.size(), 26u);
    EXPECT_EQ(six.switches.back().first, "SW_NONSTOP");
    EXPECT_TRUE(six.switches[24].second);

    InputReport firmware = decode({0x04, 0x81, 1, 7});
    EXPECT_EQ(firmware.kind, InputReport::Kind::Firmware);
    EXPECT_EQ(firmware.firmware, "1.7");

    // The command byte alone gives the direction, 0xC7 for -1 and 0xC6 for 1. Byte 2 is unsigned,
    // so 0xFF reads 255 and not -1.
    InputReport left = decode({0x03, 0xC7, 0xFF});
    EXPECT_EQ(left.kind, InputReport::Kind::Encoder);
    EXPECT_EQ(left.direction, -1);
    EXPECT_EQ(left.value, 255);
    EXPECT_EQ(decode({0x03, 0xC6, 4}).direction, 1);
}

TEST(AirenceReports, ShortAndUnknownReportsAreIgnored) {
    // A known type with too few bytes counts as ignored too: 0x81 needs two version bytes and 0xC6
    // needs a value.
    const std::vector<std::vector<uint8_t>> ignored = {{}, {0x85}, {0x03, 0x81, 1}, {0x02, 0xC6}, {0x02, 0x00}, {9, 0x42, 1, 2}};
    for (const auto& bytes : ignored) {
        InputReport report = decode(bytes);
        EXPECT_EQ(report.kind, InputReport::Kind::Ignored) << bytes.size();
        EXPECT_FALSE(report.ignoredBecause.empty());
    }
    EXPECT_EQ(decode({0x02, 0x42}).ignoredBecause, "unknown report type 0x42");
    // A switch report of two bytes is a switch report covering no switch.
    EXPECT_EQ(decode({0x02, 0x85}).kind, InputReport::Kind::Switches);
}

// Byte 0 of a command is its total length. A colour command is length, 0x02, LED, colour; a blink
// command is length, 0x03, LED, first colour, second colour, speed. A blink value that names only
// "red" gets 0 as its second colour and speed 1, while "fast" gives speed 2.
TEST(AirenceReports, LedCommands) {
    struct Case {
        const char* path;
        const char* value;
        std::vector<uint8_t> bytes;
        // Rows with neither bytes nor refusal are paths that don't name a numbered LED and a
        // field, such as "one" or "/Airence/leds/5": nothing is sent and no reason is given.
        const char* refusal;
    } cases[] = {
        {"/Airence/leds/5/color", "Green", {0x04, 0x02, 0x05, 0x02}, ""},
        {"/Airence/leds/ALL/blink", "red,yellow,fast", {0x06, 0x03, 0xFF, 0x01, 0x03, 0x02}, ""},
        {"/Airence/leds/24/blink", "red", {0x06, 0x03, 24, 0x01, 0x00, 0x01}, ""},
        {"/Airence/leds/1/blink", "", {0x06, 0x03, 1, 0x00, 0x00, 0x01}, ""},
        {"/Airence/leds/1/color", "", {0x04, 0x02, 1, 0x00}, ""},
        {"/Airence/leds/1/blink", "red, green", {}, "bad blink spec 'red, green'"},
        {"/Airence/leds/1/blink", "red,green,fast,", {}, "bad blink spec 'red,green,fast,'"},
        {"/Airence/leds/1/color", "blue", {}, "unknown colour 'blue'"},
        {"/Airence/leds/1/Color", "red", {}, "unknown field 'Color'"},
        {"/Airence/leds/0/color", "red", {}, "LED index out of range: 0"},
        {"/Airence/leds/25/color", "red", {}, "LED index out of range: 25"},
        // A number far beyond any integer is out of range too, not an error of its own.
        {"/Airence/leds/99999999999999999999999999/color", "red", {},
         "LED index out of range: 99999999999999999999999999"},
        {"/Airence/leds/one/color", "red", {}, ""},
        {"/Airence/leds//color", "red", {}, ""},
        {"/Airence/leds/5", "red", {}, ""},
        {"/Airence/leds/", "red", {}, ""},
        {"/Airence/controls/SW_LED_1", "1", {}, "bad path '/Airence/controls/SW_LED_1'"},
    };
    for (const Case& c : cases) {
        auto command = encodeLedCommand(c.path, c.value);
        EXPECT_EQ(command.bytes, c.bytes) << c.path << " " << c.value;
        EXPECT_EQ(command.refusal, c.refusal) << c.path << " " << c.value;
    }
}

// Zero is a valid colour, so callers have to test for a negative result. Case is ignored but
// blanks are not trimmed, which is also why the blink spec "red, green" is refused above.
TEST(AirenceReports, Colours) {
    EXPECT_EQ(parseLedColour("YELLOW"), 3);
    EXPECT_EQ(parseLedColour("3"), 3);
    EXPECT_EQ(parseLedColour("None"), 0);
    EXPECT_EQ(parseLedColour(" red"), -1);
    EXPECT_EQ(parseLedColour("4"), -1);
}

} // namespace
} // namespace tvq::nodes::airence
