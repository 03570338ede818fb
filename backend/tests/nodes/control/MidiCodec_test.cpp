/*
 * Pins the translation between MIDI bytes and the text commands used on node paths. Tables of
 * cases run decoding (bytes to a kind and a value string) and encoding (path plus command to
 * bytes), while two smaller tests cover reading a channel from a path and choosing a port. Byte
 * results are compared through midiHex, so a failure prints readable hex; the decoding test also
 * pins midiHex itself. Refusal shows as an empty kind, an EncodeResult other than Ok, channel 0 or
 * port -1, depending on the function.
 */
#include "nodes/control/MidiCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tvq::nodes::midi;

TEST(MidiCodec, DecodesChannelMessages) {
    struct Case {
        Bytes message;
        const char* kind;
        const char* value;
    };
    // Channels are one-based in text, so the low nibble F of 0x9F reads as 16. Missing data bytes
    // count as 0, which turns a note-on without velocity into noteOff. Pitch bend has its low
    // seven bits first: 00 40 gives 0 + 64 * 128 = 8192.
    const Case cases[] = {
        {{0x90, 0x3C, 0x64}, "noteOn", "1 60 100"},
        {{0x90, 0x3C, 0x00}, "noteOff", "1 60 0"},
        {{0x9F, 0x3C}, "noteOff", "16 60 0"},
        {{0x82, 0x40, 0x10}, "noteOff", "3 64 16"},
        {{0xB0, 0x07, 0x7F}, "cc", "1 7 127"},
        {{0xB1}, "cc", "2 0 0"},
        {{0xC5, 0x07}, "pc", "6 7"},
        {{0xE0, 0x00, 0x40}, "pitchBend", "1 8192"},
        {{0xE0, 0x7F, 0x7F}, "pitchBend", "1 16383"},
        {{0xD0, 0x40}, "", ""},
        {{0xA0, 0x40, 0x10}, "", ""},
        {{0xF8}, "", ""},
        {{0x3C, 0x64}, "", ""},
        {{}, "", ""},
    };
    for (const Case& c : cases) {
        const Decoded d = decodeMidiMessage(c.message);
        EXPECT_EQ(d.kind, c.kind) << midiHex(c.message);
        EXPECT_EQ(d.value, c.value) << midiHex(c.message);
    }
    EXPECT_EQ(midiHex({0x90, 0x3C, 0x64}), "90 3C 64");
    EXPECT_EQ(midiHex({0x0A}), "0A");
    EXPECT_EQ(midiHex({}), "");
}

TEST(MidiCodec, EncodesCommands) {
    struct Case {
        const char* path;
        std::string command;
        Bytes bytes;  // empty: refused
    };
    // Numbers are clamped, not refused: channel 17 becomes 16, note 200 becomes 127 and velocity
    // -5 becomes 0, giving 9F 7F 00. Digits before a letter count, so 7x is 7 and abc is 0. Too
    // few arguments do refuse, except a missing note-off velocity, which is 0.
    const Case cases[] = {
        // A command word first carries everything, wherever it is written.
        {"/USB-MIDI/Send/raw", "noteon 17 200 -5", {0x9F, 0x7F, 0x00}},
        {"/USB-MIDI/Send/raw", "NON 1 60 100", {0x90, 0x3C, 0x64}},
        {"/x", "pb 1 8192", {0xE0, 0x00, 0x40}},
        {"/x", "pb 1 20000", {0xE0, 0x7F, 0x7F}},
        {"/x", "pb 0 -3", {0xE0, 0x00, 0x00}},
        {"/x", "noff 3 64", {0x82, 0x40, 0x00}},
        {"/x", "noteoff 3 64 9", {0x82, 0x40, 0x09}},
        {"/x", "control 2 7 100", {0xB1, 0x07, 0x64}},
        {"/x", "program 10 5", {0xC9, 0x05}},
        {"/x", "  cc   1 7x 12 extra ", {0xB0, 0x07, 0x0C}},
        // Otherwise the leaf names the command and every word is an argument.
        {"/Send/noteOn", "1 60 100", {0x90, 0x3C, 0x64}},
        {"/Send/cc", "16 1 2", {0xBF, 0x01, 0x02}},
        {"/Send/pc", "1 abc", {0xC0, 0x00}},
        {"/Send/pitchBend", "1 8192", {0xE0, 0x00, 0x40}},
        {"/Send/ch3/pitchBend", "3 0", {0xE2, 0x00, 0x00}},
        {"/Send/noteOn", "60 100", {}},
        {"/Send/noteOff", "1", {}},
        {"/Send/pb", "1", {}},
        {"/Send/raw", "F0 7E 7F 06 01 F7", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}},
        {"/Send/raw", "0x90 3c zz 1FF", {0x90, 0x3C, 0x00, 0xFF}},
        {"/Send/raw", "", {}},
        {"/Send/raw", "   ", {}},
    };
    for (const Case& c : cases) {
        Bytes out;
        const EncodeResult result = encodeMidiCommand(c.path, c.command, out);
        EXPECT_EQ(result, c.bytes.empty() ? EncodeResult::Unusable : EncodeResult::Ok) << c.path << " " << c.command;
        EXPECT_EQ(midiHex(out), midiHex(c.bytes)) << c.path << " " << c.command;
    }
}

TEST(MidiCodec, RawMessagesLongerThanTheLimitAreRefusedWhole) {
    std::string words;
    for (int i = 0; i < 127; ++i) words += "01 ";
    Bytes out;
    EXPECT_EQ(encodeMidiCommand("/Send/raw", words, out), EncodeResult::Ok);
    EXPECT_EQ(out.size(), 127u);
    // out still holds the 127 bytes of the previous call, so the emptiness check below proves that
    // a refusal clears the buffer.
    EXPECT_EQ(encodeMidiCommand("/Send/raw", words + "02", out), EncodeResult::TooLong);
    EXPECT_TRUE(out.empty());
}

TEST(MidiCodec, ChannelFromPath) {
    // The segment must be ch, in either case, followed by nothing but digits worth 1 to 16. The
    // last entry is too large for an int and must still give 0.
    const std::pair<const char*, int> cases[] = {
        {"/USB-MIDI/Send/ch10/cc", 10}, {"/Send/CH1/noteOn", 1}, {"ch16/x", 16}, {"/Send/ch01/x", 1},
        {"/USB-MIDI/Send/cc", 0},       {"/Send/ch0/x", 0},      {"/Send/ch17/x", 0}, {"/Send/ch1a/x", 0},
        {"/Send/ch/x", 0},              {"/cc", 0},              {"cc", 0},           {"", 0},
        {"/Send/ch99999999999999/x", 0},
    };
    for (const auto& [path, channel] : cases) EXPECT_EQ(channelFromPath(path), channel) << path;
}

TEST(MidiCodec, FindsPortsByNameOrIndex) {
    const std::vector<std::string> ports{"Midi Through:Midi Through Port-0 14:0", "nanoKONTROL2:nanoKONTROL2 MIDI 1 28:0"};
    EXPECT_EQ(findMidiPort({}, "", 0), -1);
    EXPECT_EQ(findMidiPort(ports, "", 1), 1);
    EXPECT_EQ(findMidiPort(ports, "", 5), 0);
    EXPECT_EQ(findMidiPort(ports, "NANOkontrol", 0), 1);
    // A name takes precedence over the index: index 1 is ignored here, and a name without a match
    // gives -1 instead of falling back.
    EXPECT_EQ(findMidiPort(ports, "through", 1), 0);
    EXPECT_EQ(findMidiPort(ports, "launchpad", 0), -1);
}
