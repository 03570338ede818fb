/*
 * Checks how JSON text is flattened into a list of path and value pairs, and where the limits lie.
 * Texts go through parseFileContent with the JSON format fixed, and the fields are compared in
 * order. Two depth limits are told apart: the parser rejects a document that is nested too deeply,
 * while the later walk over a parsed document just leaves out values that lie too deep.
 */
#include "nodes/file/JsonReader.h"

#include "support/DeepJson.h"

#include <gtest/gtest.h>

using namespace tvq::nodes;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

FileParseResult parseJsonText(const std::string& text) { return parseFileContent(text, kFormatJson, FileOptions{}); }

// Reduces the fields to plain pairs, so that a single comparison covers paths, values and order.
Fields fieldsOf(const FileParseResult& r) {
    Fields out;
    for (const auto& f : r.content.fields) out.emplace_back(f.path, f.value);
    return out;
}

// For example, depth 2 around "1" gives "[[1]]".
std::string nestedArrays(int depth, const std::string& inner) {
    return std::string(static_cast<std::size_t>(depth), '[') + inner + std::string(static_cast<std::size_t>(depth), ']');
}

} // namespace

TEST(JsonReader, WorkedExample) {
    const auto r = parseJsonText(
        R"({"track":{"artist":"Band A","title":"Song","length":180,"live":false,"label":null},)"
        R"("list":[1,"x",true],"my key":"v","empty":{}})");
    ASSERT_TRUE(r.ok) << r.error;
    // Keys and array indexes are joined with slashes, null becomes an empty text, the space in "my
    // key" turns into an underscore, and the empty object yields no field.
    const Fields expected = {
        {"track/artist", "Band A"}, {"track/title", "Song"}, {"track/length", "180"}, {"track/live", "false"},
        {"track/label", ""},        {"list/0", "1"},         {"list/1", "x"},         {"list/2", "true"},
        {"my_key", "v"},
    };
    EXPECT_EQ(fieldsOf(r), expected);
}

TEST(JsonReader, SmallDocuments) {
    // A repeated key keeps its last value. Different keys that become equal after cleaning are
    // numbered in document order instead: "a b", "a_b" and "a/b" give a_b, a_b#2 and a_b#3. The
    // escaped surrogate pair must come out as one four-byte UTF-8 character.
    const std::pair<std::string, Fields> cases[] = {
        {"[]", {}},
        {"{}", {}},
        {"  [1]", {{"0", "1"}}},
        {R"({"a":{"b":null}})", {{"a/b", ""}}},
        {R"({"a":{}})", {}},
        {R"({"x":1,"x":2})", {{"x", "2"}}},
        {R"({"a b":1,"a_b":2,"a/b":3})", {{"a_b", "1"}, {"a_b#2", "2"}, {"a_b#3", "3"}}},
        {R"({"d":2.5,"n":-0.25,"i":-7})", {{"d", "2.5"}, {"n", "-0.25"}, {"i", "-7"}}},
        {R"({"s":"\ud83d\ude00"})", {{"s", "\xF0\x9F\x98\x80"}}},
        {R"({"z":1,"a":2})", {{"z", "1"}, {"a", "2"}}},
    };
    for (const auto& [text, expected] : cases) {
        const auto r = parseJsonText(text);
        ASSERT_TRUE(r.ok) << text << ": " << r.error;
        EXPECT_EQ(fieldsOf(r), expected) << text;
    }
}

TEST(JsonReader, TopLevelMustBeObjectOrArray) {
    // Most of these are valid JSON values, yet still refused. " x" is not JSON at all and gets the
    // same message, not a parser error.
    for (const std::string text : {"1", "\"s\"", "true", "false", "null", " x"}) {
        const auto r = parseJsonText(text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "invalid JSON: the document must be an object or an array") << text;
    }
}

TEST(JsonReader, SyntaxErrorsGiveParserText) {
    for (const std::string text : {"{\"a\":1} x", "{\"a\":}", "[1,", "{\"a\":1 // c\n}"}) {
        const auto r = parseJsonText(text);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_EQ(r.error.rfind("invalid JSON: ", 0), 0u) << r.error;
        EXPECT_TRUE(r.content.fields.empty());
        // The raw text is kept although parsing failed; only the fields stay empty.
        EXPECT_EQ(r.content.text, text);
    }
}

TEST(JsonReader, ParserDepthLimit) {
    // The boundary lies between 56 and 57 nested arrays.
    EXPECT_TRUE(parseJsonText(nestedArrays(56, "1")).ok);
    const auto r = parseJsonText(nestedArrays(57, "1"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "invalid JSON: JSON Exception: Maximum depth exceeded");
}

TEST(JsonReader, FloodsStopAtTheParserDepthLimit) {
    for (const auto& c : tvq::test::floodCases()) {
        const std::string text = tvq::test::nestedJson(c.shape, c.depth);
        const auto r = parseJsonText(text);
        EXPECT_FALSE(r.ok) << nestingName(c.shape) << " " << c.depth;
        EXPECT_EQ(r.error, "invalid JSON: JSON Exception: Maximum depth exceeded");
        EXPECT_TRUE(r.content.fields.empty());
    }
}

TEST(JsonReader, WalkDepthLimit) {
    // 50 levels are fine for the parser but too deep for the walk, so the value is dropped without
    // an error and without setting truncated.
    auto r = parseJsonText(nestedArrays(50, "1"));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.content.fields.empty());
    EXPECT_FALSE(r.content.truncated);

    r = parseJsonText(nestedArrays(48, "1"));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.content.fields.size(), 1u);
    std::string path = "0";
    // Adds 47 more steps to the first, one path component for each of the 48 arrays.
    for (int i = 1; i < 48; ++i) path += "/0";
    EXPECT_EQ(r.content.fields[0].path, path);
}

TEST(JsonReader, FieldLimit) {
    auto numbers = [](int n) {
        std::string s = "[";
        for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(i);
        return s + "]";
    };
    auto r = parseJsonText(numbers(20000));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.content.fields.size(), 10000u);
    // Indexes start at 0, so the first 10000 elements are kept and the rest is dropped.
    EXPECT_EQ(r.content.fields.back().path, "9999");
    EXPECT_TRUE(r.content.truncated);

    // truncated is already set when the count reaches exactly 10000, even though all the elements
    // are present.
    r = parseJsonText(numbers(10000));
    EXPECT_EQ(r.content.fields.size(), 10000u);
    EXPECT_TRUE(r.content.truncated);
}
