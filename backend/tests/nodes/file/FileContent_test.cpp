/*
 * Pins down the shared content layer: decoding bytes to UTF-8, splitting text into lines,
 * collecting fields under unique paths, and the helpers for names, formats and error texts.
 * parseFileContent ties these steps together, and its results carry both the decoded text and the
 * fields. Several cases sit right at a size limit, where a cut must not split a multi-byte
 * character.
 */
#include "nodes/file/FileContent.h"

#include <gtest/gtest.h>

using namespace tvq::nodes;

namespace {

std::string fieldValue(const FileContent& c, const std::string& path) {
    const auto it = c.fieldIndex.find(path);
    return it == c.fieldIndex.end() ? std::string("<missing>") : c.fields[it->second].value;
}

FileParseResult parse(const std::string& bytes, FileFormat format = kFormatText) {
    return parseFileContent(bytes, format, FileOptions{});
}

} // namespace

TEST(FileContent, PlainTextWorkedExample) {
    const auto r = parse("Now playing\r\nBand A - Song\r\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.content.encoding, "utf-8");
    EXPECT_EQ(r.content.format, kFormatText);
    EXPECT_FALSE(r.content.textCut);
    ASSERT_EQ(r.content.fields.size(), 3u);
    EXPECT_EQ(r.content.fields[0].path, "firstLine");
    EXPECT_EQ(r.content.fields[0].value, "Now playing");
    EXPECT_EQ(r.content.fields[1].path, "lastLine");
    EXPECT_EQ(r.content.fields[1].value, "Band A - Song");
    EXPECT_EQ(r.content.fields[2].value, "2");
}

// CRLF, a lone CR and a lone LF each end one line. A final line end does not open another line, so
// "x\n\n" has two lines, the second empty, and empty text has none.
TEST(FileContent, LineSplitting) {
    struct Case {
        std::string text, first, last, count;
    } cases[] = {
        {"", "", "", "0"},
        {"  ", "  ", "  ", "1"},
        {"a\r\nb\rc\n", "a", "c", "3"},
        {"\n", "", "", "1"},
        {"x\n\n", "x", "", "2"},
    };
    for (const auto& c : cases) {
        const auto r = parse(c.text);
        ASSERT_TRUE(r.ok) << c.text;
        EXPECT_EQ(fieldValue(r.content, "firstLine"), c.first) << c.text;
        EXPECT_EQ(fieldValue(r.content, "lastLine"), c.last) << c.text;
        EXPECT_EQ(fieldValue(r.content, "lineCount"), c.count) << c.text;
    }
}

// Blank input is a success with no fields in the structured formats, although an empty string is
// not valid XML or JSON.
TEST(FileContent, BlankStructuredInputHasNoFields) {
    for (FileFormat f : {kFormatXml, kFormatJson, kFormatCsv}) {
        for (const std::string& text : {std::string(), std::string(" \r\n\t ")}) {
            const auto r = parse(text, f);
            EXPECT_TRUE(r.ok);
            EXPECT_TRUE(r.content.fields.empty());
        }
    }
}

// A byte order mark settles the encoding. Without one, bytes that are not valid UTF-8 are read as
// windows-1252; with the UTF-8 mark there is no such fallback, and a bad byte becomes U+FFFD.
TEST(FileContent, Encodings) {
    // Explicit lengths keep the embedded zero bytes, which a plain literal would end at. Zero
    // characters are dropped from the text, a lone UTF-16 surrogate becomes U+FFFD, and an odd
    // last byte is ignored.
    struct Case {
        std::string bytes, encoding, text;
    } cases[] = {
        {"\xEF\xBB\xBF", "utf-8-bom", ""},
        {"\xFF", "windows-1252", "\xC3\xBF"},
        {"\xFF\xFE", "utf-16le", ""},
        {"caf\xE9", "windows-1252", "caf\xC3\xA9"},
        {"\xEF\xBB\xBF" "caf\xE9", "utf-8-bom", "caf\xEF\xBF\xBD"},
        {"\x80", "windows-1252", "\xE2\x82\xAC"},
        {"\x81", "windows-1252", "\xEF\xBF\xBD"},
        {std::string("\xFF\xFE" "A\0\x3D\xD8" "B\0", 8), "utf-16le", "A\xEF\xBF\xBD" "B"},
        {std::string("\xFE\xFF\0A\xD8\x3D\xDE\x00", 8), "utf-16be", "A\xF0\x9F\x98\x80"},
        {std::string("\xFF\xFE" "A\0\0\0B\0", 8), "utf-16le", "AB"},
        {std::string("a\0b", 3), "utf-8", "ab"},
        {std::string("\xFF\xFE" "A\0" "B", 5), "utf-16le", "A"},
    };
    for (const auto& c : cases) {
        const auto r = parse(c.bytes);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.content.encoding, c.encoding) << c.text;
        EXPECT_EQ(r.content.text, c.text) << c.encoding;
    }
}

TEST(FileContent, LongTextIsCutAtCharacterBoundary) {
    std::string bytes(1048575, 'a');
    bytes += "\xC3\xA9";  // 1,048,577 bytes, the last character starts at 1,048,575
    const auto r = parse(bytes);
    ASSERT_TRUE(r.ok);
    // The limit of 1048576 bytes falls inside the last character, so the cut moves back one byte
    // and drops that character whole.
    EXPECT_TRUE(r.content.textCut);
    EXPECT_EQ(r.content.text.size(), 1048575u);
}

TEST(FileContent, FieldLimitAndFirstValueWins) {
    FileContent c;
    addField(c, "a", "1");
    // A repeated path is ignored: the first value stays, and the duplicate neither takes a slot
    // nor marks truncation.
    addField(c, "a", "2");
    EXPECT_EQ(c.fields.size(), 1u);
    EXPECT_EQ(fieldValue(c, "a"), "1");
    EXPECT_FALSE(c.truncated);
    // Starts at 1 because "a" already fills one slot, giving exactly 10000 fields. Reaching the
    // limit is not truncation; only the next new field sets the flag.
    for (int i = 1; i < 10000; ++i) addField(c, "f" + std::to_string(i), "x");
    EXPECT_EQ(c.fields.size(), 10000u);
    EXPECT_FALSE(c.truncated);
    addField(c, "one-more", "x");
    EXPECT_EQ(c.fields.size(), 10000u);
    EXPECT_TRUE(c.truncated);
}

TEST(FileContent, FieldValuesAreValidUtf8) {
    FileContent c;
    addField(c, "a", "x\xFFy");
    EXPECT_EQ(fieldValue(c, "a"), "x\xEF\xBF\xBDy");
}

TEST(FileContent, FieldKey) {
    // A run of unsuitable characters collapses to one underscore and outer spaces vanish, so "  a
    // / b  " gives a_b. Empty and dot-only names also become an underscore, which keeps them
    // usable as a path part.
    const std::pair<std::string, std::string> cases[] = {
        {"my key", "my_key"}, {"  a / b  ", "a_b"}, {"ns:Title", "ns:Title"}, {"\xC3\x84rger", "\xC3\x84rger"},
        {"!!", "_"}, {"", "_"}, {".", "_"}, {"..", "_"}, {"a\xC2\xA0" "b", "a_b"}, {"a\xFF" "b", "a_b"},
        {"a\\b", "a_b"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(fieldKey(in), out) << in;
    std::string longName;
    for (int i = 0; i < 79; ++i) longName += 'a';
    longName += "\xC3\xA9";  // would end at byte 81
    // Keys hold at most 80 bytes; keeping half of the two-byte character is not an option, so 79
    // remain.
    EXPECT_EQ(fieldKey(longName), std::string(79, 'a'));
}

TEST(FileContent, UniqueName) {
    std::unordered_map<std::string, int> counters;
    EXPECT_EQ(uniqueName(counters, "item"), "item");
    EXPECT_EQ(uniqueName(counters, "item"), "item#2");
    EXPECT_EQ(uniqueName(counters, "item"), "item#3");
    std::unordered_map<std::string, int> other;
    EXPECT_EQ(uniqueName(other, "a"), "a");
    EXPECT_EQ(uniqueName(other, "a"), "a#2");
    // "a#2" was already handed out for the second "a", so the same name arriving as input needs
    // its own suffix.
    EXPECT_EQ(uniqueName(other, "a#2"), "a#2#2");
}

TEST(FileContent, FormatFromExtension) {
    // Only the last extension of the last path part counts, in any letter case, with both slash
    // kinds as separators. Anything unknown is text.
    const std::pair<std::string, FileFormat> cases[] = {
        {"nowplaying.XML", kFormatXml}, {"in/list.tsv", kFormatCsv}, {"data.xml.bak", kFormatText},
        {"README", kFormatText}, {"archive.", kFormatText}, {"dir.xml/name", kFormatText},
        {".json", kFormatJson}, {"a\\b.wddx", kFormatXml}, {"x.csv", kFormatCsv},
    };
    for (const auto& [name, format] : cases) EXPECT_EQ(formatFromExtension(name), format) << name;
}

TEST(FileContent, FormatNames) {
    EXPECT_EQ(formatName(7), "text");
    EXPECT_EQ(formatName(kFormatCsv), "csv");
    // Starts as CSV so that the change made by the PLAIN alias is visible; the refused name
    // afterwards leaves text in place.
    FileFormat f = kFormatCsv;
    EXPECT_TRUE(parseFormatName("PLAIN", f));
    EXPECT_EQ(f, kFormatText);
    EXPECT_FALSE(parseFormatName("yaml", f));
    EXPECT_EQ(f, kFormatText);
}

TEST(FileContent, CleanErrorText) {
    EXPECT_EQ(cleanErrorText("a\nb\x01"), "a b ");
    std::string longText(239, 'x');
    longText += "\xC3\xA9";
    longText += std::string(59, 'y');  // 300 bytes
    // Cutting at 240 bytes would split the two-byte character, so 239 bytes stay before the dots.
    EXPECT_EQ(cleanErrorText(longText), std::string(239, 'x') + "...");
}

TEST(FileContent, Utf8SequenceLength) {
    auto len = [](const std::string& s) {
        const auto* p = reinterpret_cast<const unsigned char*>(s.data());
        return utf8SequenceLength(p, p + s.size());
    };
    EXPECT_EQ(len("a"), 1);
    EXPECT_EQ(len("\xC2\xA0"), 2);
    // Zero means no valid sequence starts here: overlong forms, surrogates, values above U+10FFFF
    // and sequences cut short by the end of the data.
    EXPECT_EQ(len("\xC1\xBF"), 0);
    EXPECT_EQ(len("\xE0\x9F\x80"), 0);
    EXPECT_EQ(len("\xED\xA0\x80"), 0);  // surrogate
    EXPECT_EQ(len("\xF4\x90\x80\x80"), 0);
    EXPECT_EQ(len("\xF0\x9F\x98\x80"), 4);
    EXPECT_EQ(len("\xE2\x82"), 0);
}
