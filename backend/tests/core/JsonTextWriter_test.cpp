/*
 * Puts byte strings through the UTF-8 check and repair, then writes one nested JSON document call
 * by call and compares the finished text with what take() returns.
 */
#include "core/JsonTextWriter.h"

#include <gtest/gtest.h>

using namespace tvq;

TEST(JsonTextWriter, ReplacesEachByteOutsideAWellFormedSequence) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\x9A\xF4\x8F\xBF\xBF", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\x9A\xF4\x8F\xBF\xBF"},
        {"\xFF", fffd},
        {"\xC3" "A", fffd + "A"},                 // the byte after a bad lead byte is kept
        {"\xE2\x82", fffd + fffd},                 // cut off at the end
        {"\xE2\x82" "\xC3\xA9", fffd + fffd + "\xC3\xA9"},
        {"\xC0\xAF", fffd + fffd},                 // overlong
        {"\xE0\x80\xAF", fffd + fffd + fffd},      // overlong
        {"\xED\xA0\x80", fffd + fffd + fffd},      // surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", fffd + fffd + fffd + fffd + fffd},
    };
    for (const auto& c : cases) {
        // Equal in and out marks a row as well formed, so a new row needs no flag of its own. The
        // expected output must itself pass isUtf8.
        EXPECT_EQ(isUtf8(c.in), c.in == c.out) << c.in;
        EXPECT_EQ(withUtf8Replacements(c.in), c.out) << c.in;
        EXPECT_TRUE(isUtf8(c.out)) << c.in;
    }
}

TEST(JsonTextWriter, WritesCompactJsonWithEscapes) {
    JsonTextWriter out;
    out.startObject();
    out.key("a");
    out.startArray();
    out.text("q\"\\\n\x01/");
    // The lone 0xFF comes out as U+FFFD, so text() repairs what it is given and the document stays
    // valid UTF-8.
    out.text("x\xFFy");
    out.boolean(false);
    // The number needs more than 32 bits, so a narrower integer on the way would change its
    // digits.
    out.integer(-12345678901);
    out.endArray();
    out.key("b");
    out.startObject();
    out.endObject();
    out.endObject();
    EXPECT_EQ(out.take(), "{\"a\":[\"q\\\"\\\\\\n\\u0001/\",\"x\xEF\xBF\xBDy\",false,-12345678901],\"b\":{}}");
}
