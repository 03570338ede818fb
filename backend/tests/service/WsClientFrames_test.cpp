/*
 * Checks the rules for what a WebSocket client may send, using tables of headers and payloads
 * without a socket. check() takes one frame header at a time and remembers between calls whether a
 * fragmented message is open, so frames must reach one object in the order they arrived.
 * closeAnswer() and validUtf8() keep no state and judge a payload alone. Results are kOk or the
 * close code to answer with.
 */
#include "service/live/WsClientFrames.h"

#include <gtest/gtest.h>

#include <string>

namespace tvq {
namespace {

TEST(WsClientFrames, FrameSequences)
{
    // In flags, 0x80 marks the final frame, 0x70 are the reserved bits and the low four bits are
    // the opcode. So 0x01 opens a fragmented text, 0x80 ends it, and 0x91 is a whole text with a
    // reserved bit set. Only the length is given because the payload plays no part in these rules.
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
    // A fresh object for each case, since an open message would carry over. The order within a
    // case decides the result: 0x80 is refused as the first frame but accepted after 0x01.
    for (const auto& c : cases) {
        WsClientFrames rules;
        for (const auto& f : c.frames)
            EXPECT_EQ(rules.check(f.flags, f.masked, f.length), f.expected) << c.what;
    }
}

TEST(WsClientFrames, AClientsCloseIsAnsweredWithItsCodeOrAProtocolError)
{
    const int bad = WsClientFrames::kProtocolError;
    // The code is the first two bytes, high byte first: 0x03 0xE8 is 3 * 256 + 232 = 1000. An
    // empty payload holds no code and gives kOk. The rows sit on both sides of the range edges,
    // 2999 and 3000, 4999 and 5000. The literal before "bye" is split because the hex escape would
    // otherwise swallow the "b".
    const struct {
        const char* what;
        std::string payload;
        int answer;
    } cases[] = {
        {"no payload", "", WsClientFrames::kOk},
        {"one byte", "\x03", bad},
        {"1000 normal", "\x03\xE8", 1000},
        {"1001 going away with a reason", "\x03\xE9" "bye", 1001},
        {"1003", "\x03\xEB", 1003},
        {"1004 reserved", "\x03\xEC", bad},
        {"1005 never sent", "\x03\xED", bad},
        {"1006 never sent", "\x03\xEE", bad},
        {"1007", "\x03\xEF", 1007},
        {"1011", "\x03\xF3", 1011},
        {"1014", "\x03\xF6", 1014},
        {"1015 never sent", "\x03\xF7", bad},
        {"1016 unassigned", "\x03\xF8", bad},
        {"999", "\x03\xE7", bad},
        {"0", std::string("\0\0", 2), bad},
        {"2999", "\x0B\xB7", bad},
        {"3000", "\x0B\xB8", 3000},
        {"4999", "\x13\x87", 4999},
        {"5000", "\x13\x88", bad},
        {"65535", "\xFF\xFF", bad},
        {"a reason that is no UTF-8", "\x03\xE8\xC3\x28", WsClientFrames::kInvalidPayload},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WsClientFrames::closeAnswer(c.payload), c.answer) << c.what;
}

TEST(WsClientFrames, BinaryFragmentsAreNotText)
{
    WsClientFrames rules;
    EXPECT_EQ(rules.check(0x02, true, 1), WsClientFrames::kOk);
    // inText() follows the kind of the data message, not the last opcode: the continuation that
    // ends a binary message does not turn it into text.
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
    // The longest valid row is U+10FFFF, and F4 90 80 80 would be U+110000, just past it. The last
    // row needs its explicit length, or the string would end at the zero byte.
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
    // PrintToString escapes the bytes, so a failing row can be read even when it is not valid
    // text.
    for (const auto& c : cases)
        EXPECT_EQ(WsClientFrames::validUtf8(c.text), c.valid) << testing::PrintToString(c.text);
}

} // namespace
} // namespace tvq
