/*
 * Checks printablePreview in two ways: against a table of results written by hand, and against a
 * plain reference that builds the text one byte at a time. The random texts are joined from pieces
 * that bring escapes, multi-byte characters and stray continuation bytes, so the cut falls in
 * awkward places. A last test pins the bounds of the two fixed wrappers, 200 and 1000 bytes.
 */
#include "core/PrintablePreview.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

using tvq::printablePreview;

namespace {

struct Case {
    const char* label;
    std::string input;
    std::size_t limit;
    std::string plain;      // withTotal false
    std::string withTotal;  // withTotal true
};

// The header's rules applied one byte at a time: the quicker form must give the same text.
std::string previewByteByByte(const std::string& text, std::size_t maxBytes, bool withTotal) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Without the cast a byte from 0x80 up could be negative where char is signed; it would
        // then count as below 0x20 and index hex out of range.
        const auto c = static_cast<unsigned char>(text[i]);
        // The limit is compared before a byte is written, so an escape may overshoot: at limit 5,
        // "abcd" has 4 bytes, the newline is let in and makes 8.
        if (out.size() >= maxBytes) {
            // The next byte continues a character whose beginning may already be in out. For
            // "ab\xC3\xA9c" at limit 3 the cut meets \xA9, so \xC3 is taken back and "ab..." is
            // left.
            if ((c & 0xC0) == 0x80) {
                while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
                if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
            }
            out += "...";
            // The total counts the bytes of the input, not of the escaped text.
            if (withTotal) out += " (" + std::to_string(text.size()) + " bytes)";
            return out;
        }
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

TEST(PrintablePreview, Table) {
    const std::string eAcute = "\xC3\xA9";
    const std::string grin = "\xF0\x9F\x98\x80";
    const Case cases[] = {
        {"empty", "", 0, "", ""},
        {"empty with limit", "", 10, "", ""},
        {"exactly the limit", "abcde", 5, "abcde", "abcde"},
        {"one byte over", "abcdef", 5, "abcde...", "abcde... (6 bytes)"},
        {"limit zero", "1234567", 0, "...", "... (7 bytes)"},
        {"escape overshoots", "abcd\nxyz", 5, "abcd\\x0A...", "abcd\\x0A... (8 bytes)"},
        {"cut before continuation", "ab" + eAcute + "c", 3, "ab...", "ab... (5 bytes)"},
        {"whole character fits", "ab" + eAcute + "c", 4, "ab" + eAcute + "...", "ab" + eAcute + "... (5 bytes)"},
        {"four-byte character", grin, 3, "...", "... (4 bytes)"},
        {"control bytes", "\t\r\x1B\x7F", 100, "\\x09\\x0D\\x1B\\x7F", "\\x09\\x0D\\x1B\\x7F"},
        {"nul byte", std::string("a\0b", 3), 100, "a\\x00b", "a\\x00b"},
        {"high bytes pass", "\x80\xFF\xC3", 100, "\x80\xFF\xC3", "\x80\xFF\xC3"},
        {"escape is last byte", "abcd\n", 5, "abcd\\x0A", "abcd\\x0A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printablePreview(c.input, c.limit, false), c.plain) << c.label;
        EXPECT_EQ(printablePreview(c.input, c.limit, true), c.withTotal) << c.label;
    }
}

TEST(PrintablePreview, MixedTextsMatchTheByteByByteForm) {
    const std::string pieces[] = {"a", "Z", " ", "\n", "\x7F", std::string(1, '\0'), "\xC3\xA9", "\xF0\x9F\x98\x80",
                                  "\x80", "0123456789"};
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        // At most 11 pieces of at most 10 output bytes make 110, so the limit 200 never cuts.
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
        for (std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{16},
                                  std::size_t{200}}) {
            EXPECT_EQ(printablePreview(text, limit, false), previewByteByByte(text, limit, false)) << text << " " << limit;
            EXPECT_EQ(printablePreview(text, limit, true), previewByteByByte(text, limit, true)) << text << " " << limit;
        }
    }
}

TEST(PrintablePreview, FixedWrappers) {
    const std::string longText(5120, 'x');
    EXPECT_EQ(tvq::previewText(longText), std::string(200, 'x') + "... (5120 bytes)");
    EXPECT_EQ(tvq::previewLong(longText), std::string(1000, 'x') + "... (5120 bytes)");
    EXPECT_EQ(tvq::previewText("short"), "short");
}
