/*
 * Parses short XML texts and compares the flat list of path and value pairs that comes back.
 * parseXmlText fixes the format and the default options, and fieldsOf reduces each field to the
 * pair in which the expectations are written. Whole vectors are compared, so the order of the
 * fields counts as much as their content. The last tests build documents in loops to reach limits:
 * depth, attributes and elements fail the parse, while the field limit only cuts the result short.
 */
#include "nodes/file/XmlReader.h"

#include <gtest/gtest.h>

using namespace tvq::nodes;

namespace {

FileParseResult parseXmlText(const std::string& text) { return parseFileContent(text, kFormatXml, FileOptions{}); }

// A vector rather than a map, so that a repeated path or a field out of place still shows in a
// comparison.
std::vector<std::pair<std::string, std::string>> fieldsOf(const FileParseResult& r) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& f : r.content.fields) out.emplace_back(f.path, f.value);
    return out;
}

using Fields = std::vector<std::pair<std::string, std::string>>;

} // namespace

TEST(XmlReader, WorkedExample) {
    const auto r = parseXmlText(
        "<?xml version='1.0'?><NowPlaying id='42'> <Title lang='en'>Blue &amp; Grey</Title> <Artist>Band A</Artist> "
        "<item>one</item> <item>two</item> <item/> <Cover url='a.jpg'/> <Note>  two  words  </Note> <Time "
        "start='10:00'>at <!-- c --><Len>180</Len> s</Time></NowPlaying>");
    ASSERT_TRUE(r.ok) << r.error;
    // An element without child elements gives its text at its own path and joins attributes to it,
    // as in Title@lang. One with child elements, such as Time, puts them below itself as /@start
    // and /#text. The text around Len is "at " plus " s", joined and trimmed only at the ends,
    // which gives two spaces in the middle.
    const Fields expected = {
        {"NowPlaying/@id", "42"},         {"NowPlaying/Title", "Blue & Grey"}, {"NowPlaying/Title@lang", "en"},
        {"NowPlaying/Artist", "Band A"},  {"NowPlaying/item", "one"},          {"NowPlaying/item#2", "two"},
        {"NowPlaying/item#3", ""},        {"NowPlaying/Cover@url", "a.jpg"},   {"NowPlaying/Note", "two  words"},
        {"NowPlaying/Time/@start", "10:00"}, {"NowPlaying/Time/#text", "at  s"}, {"NowPlaying/Time/Len", "180"},
    };
    EXPECT_EQ(fieldsOf(r), expected);
}

TEST(XmlReader, SmallDocuments) {
    // Some rules behind the cases: the first of two equal attributes wins, &#0; vanishes, and
    // 1114112 is 0x110000, one past the last Unicode code point, so it becomes U+FFFD. CRLF turns
    // into LF in text and attributes but stays in CDATA. A literal item#2 clashes with the
    // numbered second item and so gets a suffix of its own.
    const std::pair<std::string, Fields> cases[] = {
        {"<a/>", {{"a", ""}}},
        {"<a b='1' b='2'/>", {{"a@b", "1"}}},
        {"<a><b>x</b>tail</a>", {{"a/#text", "tail"}, {"a/b", "x"}}},
        {"<a>&#x1F600;&#0;&#65;&bogus;&amp</a>", {{"a", "\xF0\x9F\x98\x80" "A&bogus;&amp"}}},
        {"<a>&#1114112;</a>", {{"a", "\xEF\xBF\xBD"}}},
        {"<a>x<![CDATA[<y>&amp;]]></a>", {{"a", "x<y>&amp;"}}},
        {"<a b='x\r\ny'>p\r\nq<![CDATA[\r\n]]>z</a>", {{"a", "p\nq\r\nz"}, {"a@b", "x\ny"}}},
        {"<!DOCTYPE r [ <!ENTITY x \">\"> <!-- > --> ]><r>1</r>", {{"r", "1"}}},
        {"<r><item/><item/><item/><item#2/></r>",
         {{"r/item", ""}, {"r/item#2", ""}, {"r/item#3", ""}, {"r/item#2#2", ""}}},
        {"<r xmlns:ns='u'><ns:Title>t</ns:Title></r>", {{"r/@xmlns:ns", "u"}, {"r/ns:Title", "t"}}},
    };
    for (const auto& [text, expected] : cases) {
        const auto r = parseXmlText(text);
        ASSERT_TRUE(r.ok) << text << ": " << r.error;
        EXPECT_EQ(fieldsOf(r), expected) << text;
    }
}

TEST(XmlReader, MalformedDocumentsGiveClearErrorsAndNoFields) {
    const std::pair<std::string, std::string> cases[] = {
        {"<!-- only -->", "no root element"},
        {"<a><!-- x</a>", "unterminated comment"},
        {"<![CDATA[x]]><a/>", "CDATA outside the root element"},
        {"<a><![CDATA[x</a>", "unterminated CDATA section"},
        {"<?xml <a/>", "unterminated processing instruction"},
        {"<a><!DOCTYPE x></a>", "unexpected declaration inside an element"},
        {"<!DOCTYPE x", "unterminated declaration"},
        {"<a></a", "unterminated closing tag"},
        {"</a>", "closing tag without an open element"},
        {"<a></A>", "closing tag </A> does not match <a>"},
        {"< a/>", "a tag without a name"},
        {"<", "a tag without a name"},
        {"<a b='1'", "unexpected end of document inside <a>"},
        {"<a/ >", "malformed tag <a>"},
        {"<a =''/>", "malformed attribute in <a>"},
        {"<a b></a>", "attribute 'b' has no value"},
        {"<a b=1></a>", "the value of attribute 'b' is not quoted"},
        {"<a b='1></a>", "unterminated attribute value"},
        {"<a/><b/>", "more than one root element"},
        {"text<a/>", "text outside the root element"},
        {"<a/>x", "text outside the root element"},
        {"<a><b>", "unexpected end of document (<b> is not closed)"},
    };
    for (const auto& [text, message] : cases) {
        const auto r = parseXmlText(text);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_EQ(r.error, "invalid XML: " + message) << text;
        // Fields read before the error are dropped too, so a caller sees no half-read document.
        EXPECT_TRUE(r.content.fields.empty());
        EXPECT_EQ(r.content.text, text);  // the text survives a failed parse
    }
}

TEST(XmlReader, NestingLimit) {
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += "<e>";
        s += "v";
        for (int i = 0; i < depth; ++i) s += "</e>";
        return s;
    };
    // The root counts as a level: 48 open elements pass, 49 do not.
    EXPECT_TRUE(parseXmlText(nested(48)).ok);
    const auto r = parseXmlText(nested(49));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "invalid XML: elements nested too deeply");
}

TEST(XmlReader, AttributeAndElementLimits) {
    std::string many = "<a";
    // The names x0 to x256 all differ, so the rule for repeated attributes plays no part.
    for (int i = 0; i < 257; ++i) many += " x" + std::to_string(i) + "='1'";
    many += "/>";
    EXPECT_EQ(parseXmlText(many).error, "invalid XML: too many attributes on <a>");

    std::string wide = "<r>";
    // With the root this makes 100,000 elements.
    for (int i = 0; i < 99999; ++i) wide += "<i/>";
    wide += "</r>";
    const auto r = parseXmlText(wide);
    EXPECT_EQ(r.error, "invalid XML: too many elements");
}

TEST(XmlReader, FieldLimitSetsTruncated) {
    std::string doc = "<r>";
    for (int i = 0; i < 10005; ++i) doc += "<i>" + std::to_string(i) + "</i>";
    doc += "</r>";
    const auto r = parseXmlText(doc);
    ASSERT_TRUE(r.ok);
    // Of 10,005 items the last five are missing, yet the parse succeeds; the truncated flag is
    // what tells a caller so.
    EXPECT_EQ(r.content.fields.size(), 10000u);
    EXPECT_TRUE(r.content.truncated);
}
