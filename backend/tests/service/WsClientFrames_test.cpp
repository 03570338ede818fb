#include "service/live/WsClientFrames.h"

#include <gtest/gtest.h>

#include <string>

namespace tvq {
namespace {

TEST(WsClientFrames, FrameSequences)
{
    struct Frame {
        int flags;
        bool masked;
        std::size_t length;
        int expected;
    };
    struct Case {
        const char* what;
        std::vector<Frame> frames;
    };
    const int ok = WsClientFrames::kOk, bad = WsClientFrames::kProtocolError;
    const Case cases[] = {
        {"text", {{0x81, true, 5, ok}}},
        {"fragments with a ping between", {{0x01, true, 3, ok}, {0x89, true, 0, ok}, {0x80, true, 2, ok}}},
        {"close with 125 bytes", {{0x88, true, 125, ok}}},
        {"pong", {{0x8A, true, 0, ok}}},
        {"unmasked", {{0x81, false, 5, bad}}},
        {"reserved bits", {{0x91, true, 1, bad}}, },
        {"opcode 3", {{0x83, true, 0, bad}}},
        {"opcode 0xF", {{0x8F, true, 0, bad}}},
        {"control of 126 bytes", {{0x89, true, 126, bad}}},
        {"fragmented close", {{0x08, true, 0, bad}}},
        {"continuation first", {{0x80, true, 1, bad}}},
        {"continuation after a whole message", {{0x81, true, 1, ok}, {0x80, true, 1, bad}}},
        {"new text inside a fragmented one", {{0x01, true, 1, ok}, {0x81, true, 1, bad}}},
    };
    for (const auto& c : cases) {
        WsClientFrames rules;
        for (const auto& f : c.frames)
            EXPECT_EQ(rules.check(f.flags, f.masked, f.length), f.expected) << c.what;
    }
}

TEST(WsClientFrames, BinaryFragmentsAreNotText)
{
    WsClientFrames rules;
    EXPECT_EQ(rules.check(0x02, true, 1), WsClientFrames::kOk);
    EXPECT_FALSE(rules.inText());
    EXPECT_EQ(rules.check(0x80, true, 1), WsClientFrames::kOk);
    EXPECT_FALSE(rules.inText());
    EXPECT_EQ(rules.check(0x01, true, 1), WsClientFrames::kOk);
    EXPECT_TRUE(rules.inText());
}

TEST(WsClientFrames, Utf8)
{
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9", true},                 // é
        {"\xE2\x82\xAC", true},             // €
        {"\xF0\x9F\x8E\x9A", true},         // U+1F39A
        {"\xF4\x8F\xBF\xBF", true},         // U+10FFFF
        {"\xC3", false},                    // cut short
        {"\xC3\x28", false},                // bad continuation
        {"\x80", false},                    // lone continuation
        {"\xC0\x80", false},                // overlong NUL
        {"\xE0\x80\xAF", false},            // overlong
        {"\xED\xA0\x80", false},            // surrogate
        {"\xF4\x90\x80\x80", false},        // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},    // five-byte form
        {"\xFF", false},
        {std::string("a\0b", 3), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WsClientFrames::validUtf8(c.text), c.valid) << testing::PrintToString(c.text);
}

} // namespace
} // namespace tvq
