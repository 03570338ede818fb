#include "core/PrintablePreview.h"

#include <gtest/gtest.h>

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

TEST(PrintablePreview, FixedWrappers) {
    const std::string longText(5120, 'x');
    EXPECT_EQ(tvq::previewText(longText), std::string(200, 'x') + "... (5120 bytes)");
    EXPECT_EQ(tvq::previewLong(longText), std::string(1000, 'x') + "... (5120 bytes)");
    EXPECT_EQ(tvq::previewText("short"), "short");
}
