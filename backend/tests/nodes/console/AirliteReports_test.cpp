// Airlite input reports decoded to state keys, bytes in, no device.
#include "nodes/console/AirliteReports.h"

#include <gtest/gtest.h>

namespace tvq::nodes::airlite {
namespace {

// Flattens a report to one line so that a row can pin the keys, their order and their values at
// once. Three outcomes stay distinct: "ignored" for a rejected report, "unknown" for an accepted
// one whose command has no decoder, and an empty string for a known command without data.
std::string decoded(std::vector<uint8_t> bytes) {
    InputReport report = decodeInputReport(bytes.data(), bytes.size());
    if (!report.accepted) return "ignored";
    std::string text;
    if (report.firmware) text += "firmware=" + *report.firmware + " ";
    for (const auto& [key, value] : report.values) text += key + "=" + value + " ";
    if (!report.known) text += "unknown";
    return text;
}

// Bit reports are spread over keys. In the first 0x84 row, 0x81 sets bits 0 and 7 of the "a" side,
// 1a and 8a, and 0x02 sets bit 1 of the "b" side, 2b. Byte reports such as on, comm and fader keep
// the raw number, while non_stop turns 0x10 into 1.
TEST(AirliteReports, DecodeTable) {
    struct Case {
        // With a byte 0 from 2 to 10 that fits the read, the bytes after that count are dropped:
        // 0x03 leaves one data byte and 0x02 none.
        std::vector<uint8_t> bytes;
        const char* keys;
    } cases[] = {
        {{0x04, 0xA0, 0x05, 0x00}, "on/1=5 on/2=0 "},
        {{0x03, 0xE0, 0x07, 0x09, 0x09}, "on/1=7 "},  // byte 0 counts the meaningful bytes
        {{0x0A, 0x81, 0x02, 0x05}, "firmware=2.5 "},  // byte 0 beyond the read: the read counts
        {{0x01, 0x81, 0x02, 0x05}, "firmware=2.5 "},  // byte 0 outside 2..10: the read counts
        {{0x02, 0x81, 0x02, 0x05}, ""},
        {{0x04, 0x84, 0x81, 0x02}, "switch/1a=1 switch/1b=0 switch/2a=0 switch/2b=1 switch/3a=0 switch/3b=0 "
                                   "switch/4a=0 switch/4b=0 switch/5a=0 switch/5b=0 switch/6a=0 switch/6b=0 "
                                   "switch/7a=0 switch/7b=0 switch/8a=1 switch/8b=0 "},
        {{0x03, 0x84, 0x01}, "switch/1a=1 switch/2a=0 switch/3a=0 switch/4a=0 switch/5a=0 switch/6a=0 switch/7a=0 "
                             "switch/8a=0 "},
        {{0x04, 0xA1, 0x03, 0x05}, "cue/1=1 cue/2=1 cue/3=0 cue/4=0 cue/5=0 cue/6=0 cue/7=0 cue/8=0 cue/aux=1 "
                                   "cue/nonstop=0 cue/air=1 "},
        {{0x05, 0x8B, 1, 0, 7}, "comm/1=1 comm/2=0 comm/3=7 "},
        {{0x06, 0x8C, 1, 0, 7, 9}, "cough/1=1 cough/2=0 cough/3=7 "},
        {{0x04, 0xA3, 0x00, 0x05}, "auto_cue/crm=0 auto_cue/ann=1 "},
        {{0x03, 0xA5, 0x10}, "non_stop=1 "},
        {{0x02, 0xA6}, ""},
        {{0x03, 0xA6, 0x00}, "mic_on=0 "},
        {{0x04, 0xA7, 1, 0}, "gpo/1=1 gpo/2=0 "},
        {{0x04, 0xA8, 0, 3}, "on_air/1=0 on_air/2=1 "},
        {{0x03, 0xA9, 1}, "silence_detection=1 "},
        {{0x03, 0xAB, 1}, "crm_mute=1 "},
        {{0x03, 0xAD, 1}, "phone_ringing=1 "},
        {{0x04, 0xAC, 2, 1}, "track/1=2 track/2=1 "},
        {{0x05, 0xA2, 255, 0, 128}, "fader/1=255 fader/2=0 fader/3=128 "},
        {{0x03, 0xA4, 3}, "src_sel/1=3 "},
        {{0x03, 0xAA, 4}, "module/1=4 "},
        {{0x03, 0x8D, 1}, "vt/1=1 "},
        {{0x08, 0xF0, 0x3F, 0xC0, 0x0A, 0x4A, 0x32, 0x00},
         "metering/prog_l=13.00 metering/prog_r=-50.75 metering/phones_l=-40.00 metering/phones_r=-40.25 "
         "metering/crm_l=0.00 metering/crm_r=-50.00 "},
        {{0x03, 0xB1, 0x01}, "unknown"},
        {{0x03, 0x21, 0x01}, "ignored"},  // bit 7 clear: not an input report
        {{0x03}, "ignored"},
        {{}, "ignored"},
    };
    // The size check keeps the message from reading a command byte that the two shortest rows
    // don't have.
    for (const Case& c : cases) EXPECT_EQ(decoded(c.bytes), c.keys) << "command " << int(c.bytes.size() > 1 ? c.bytes[1] : 0);
}

TEST(AirliteReports, PerModuleKeysStopAtTheModuleCount) {
    // A full-length read with byte 0 out of range: per-module keys stop at the module count.
    std::vector<uint8_t> bytes(64, 1);
    // 0x40 is outside 2..10, so the read length of 64 applies and 62 data bytes remain for eight
    // modules.
    bytes[0] = 0x40;
    bytes[1] = 0xA0;
    InputReport report = decodeInputReport(bytes.data(), bytes.size());
    EXPECT_EQ(report.values.size(), 8u);
}

// The low six bits are whole decibels offset by 50, the top two bits are quarters written behind
// the signed number. 0x3F is 63 - 50 = 13.00 and 0xFF adds three quarters, 13.75. Below zero the
// quarters lead away from it: 0x4A is 10 - 50 = -40 with one quarter, -40.25.
TEST(AirliteReports, Metering) {
    EXPECT_EQ(meteringText(0x3F), "13.00");
    EXPECT_EQ(meteringText(0xC0), "-50.75");
    EXPECT_EQ(meteringText(0x0A), "-40.00");
    EXPECT_EQ(meteringText(0x4A), "-40.25");
    EXPECT_EQ(meteringText(0xFF), "13.75");
}

TEST(AirliteReports, EighteenStateRequests) {
    const auto& commands = stateRequestCommands();
    // Fatal, because front() and back() on an empty list are undefined.
    ASSERT_EQ(commands.size(), 18u);
    EXPECT_EQ(commands.front(), 0x01);
    EXPECT_EQ(commands.back(), 0x0D);
}

} // namespace
} // namespace tvq::nodes::airlite
