// The compact reader of import documents against the POCO parser: both must give the
// document check the same verdict, messages and entries.
#include "storage/CompactJson.h"
#include "storage/ConfigSource.h"
#include "storage/ConfigTransfer.h"
#include "support/DeepJson.h"

#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>

using namespace tvq;

namespace {

// Only the members, without braces, so that a case can add further members after them, including
// repeated ones.
const std::string kHead = R"("format":"norvelcom-tolvareen-config","formatVersion":1)";
// A minimal entry that passes the check, used where a case is about the members around it.
const std::string kNode = R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","type":"udp-generic","port":9000})";
const std::string kVariable =
    R"({"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","protocol":"udp","ip":"h","path":"/a","variable":"var00001"})";

// What the document check produced for one text, whichever reader supplied it, so that the two
// results can be compared field by field.
struct Outcome {
    bool ok = false;
    ImportDocument doc;
    ValidationErrors errors;
};

// The reference side. The parser throws on malformed text and the extraction throws unless the top
// level is an object, so a case must be syntactically valid even when its content is wrong.
Outcome viaPoco(const std::string& text)
{
    Poco::JSON::Parser parser;
    Outcome o;
    o.ok = ConfigTransfer::validateDocument(*parser.parse(text).extract<Poco::JSON::Object::Ptr>(), o.doc, o.errors);
    return o;
}

Outcome viaCompact(const std::string& text)
{
    rapidjson::Document tree;
    // Each text of the agreement test must be taken by the compact parser itself; one it turns
    // down would leave nothing to compare.
    EXPECT_TRUE(parseCompactJson(text, tree)) << text;
    Outcome o;
    // The source takes over the parsed tree, so the tree must not be used after this.
    o.ok = ConfigTransfer::validateDocument(CompactConfigSource(std::move(tree)), o.doc, o.errors);
    return o;
}

// No expected results are written down: the POCO reader's result is the expectation, so a new case
// needs only its text. Refused documents are compared as well, by their messages and by whatever
// entries had been read.
TEST(ConfigSourceTest, CompactAndPocoReadersAgree)
{
    const std::string cases[] = {
        "{" + kHead + ",\"nodes\":[" + kNode + "],\"variables\":[" + kVariable + "]}",
        // A repeated name counts with its last value, a list as much as a member.
        "{" + kHead + ",\"nodes\":[" + kNode + "],\"nodes\":null}",
        "{" + kHead + ",\"nodes\":5,\"nodes\":[" + kNode + "]}",
        "{" + kHead + ",\"nodes\":[" + kNode + "],\"nodes\":{}}",
        R"({"format":"norvelcom-tolvareen-config","formatVersion":2})",
        R"({"format":"norvelcom-tolvareen-config","formatVersion":1.0})",
        R"({"format":"norvelcom-tolvareen-config","formatVersion":-0})",
        R"({"format":"norvelcom-tolvareen-config","formatVersion":18446744073709551615})",
        // Numbers keep the kind the POCO parser gives them.
        "{" + kHead + R"(,"nodes":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","type":"t","port":9e3}]})",
        "{" + kHead + R"(,"nodes":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","type":"t","port":"80"}]})",
        "{" + kHead + R"(,"nodes":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","type":"t","port":true}]})",
        // A member name ends at an embedded NUL, as the POCO parser reads it.
        "{" + kHead + R"(,"nodes":[{"id\u0000x":"0f8fad5b-d9cb-469f-a165-70867728950e","type":"t"}]})",
        "{" + kHead + R"(,"nodes":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","type":"a\u0000b"}]})",
        // Options keep the POCO parser's member order when written back as text.
        "{" + kHead + R"(,"nodes":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","type":"t","options":{"z":1,"a":[2,{"y":null}]}}]})",
        "{" + kHead + R"(,"nodes":5,"nodes":[{"id\u0000":"a","port":-0,"port":1e2}]})",
        "{" + kHead + R"(,"variables":[1,)" + kVariable + "," + kVariable + "]}",
        "{" + kHead + R"(,"settings":{"syslog.enabled":"1","zeta":"x","alpha":"y"},"globalVars":[{"index":3,"name":"n"}]})",
        "{" + kHead + R"(,"routingGroups":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"g","subs":[{"rxDevice":"a","rxChannel":"1"},{"rxDevice":"a","rxChannel":"1"}]}]})",
        // A group's subscriptions are read one at a time from the compact tree: the same
        // verdicts for items that are no objects, repeated and misshapen "subs" members.
        "{" + kHead + R"(,"routingGroups":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"g","subs":[{"rxDevice":"a","rxChannel":"1"},{"rxDevice":"a","rxChannel":"2","txDevice":"t","txChannel":"L"}]}]})",
        "{" + kHead + R"(,"routingGroups":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"g","subs":[5,{"rxDevice":"a","rxChannel":"1"},[]]}]})",
        "{" + kHead + R"(,"routingGroups":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"g","subs":[{"rxDevice":"a","rxChannel":"1"}],"subs":null}]})",
        "{" + kHead + R"(,"routingGroups":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"g","subs":null,"subs":[{"rxDevice":"b","rxChannel":"1"}]}]})",
        "{" + kHead + R"(,"routingGroups":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"g","subs":{"rxDevice":"a"}}]})",
        "{" + kHead + R"(,"routingGroups":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"g","subs":[]},{"id":"0f8fad5b-d9cb-469f-a165-70867728950f","name":"h","subs":[{"rxDevice":"a","rxChannel":"1","kind":"x\u202e"}]}]})",
    };
    for (const std::string& text : cases) {
        const Outcome poco = viaPoco(text), compact = viaCompact(text);
        EXPECT_EQ(poco.ok, compact.ok) << text;
        EXPECT_EQ(poco.errors.messages, compact.errors.messages) << text;
        EXPECT_EQ(poco.doc.nodes.size(), compact.doc.nodes.size()) << text;
        // Stops at the shorter list. Differing sizes are already reported above, and the loop must
        // not read past the end of either list.
        for (std::size_t i = 0; i < poco.doc.nodes.size() && i < compact.doc.nodes.size(); ++i) {
            EXPECT_EQ(poco.doc.nodes[i].type, compact.doc.nodes[i].type) << text;
            EXPECT_EQ(poco.doc.nodes[i].port, compact.doc.nodes[i].port) << text;
            EXPECT_EQ(poco.doc.nodes[i].options, compact.doc.nodes[i].options) << text;
        }
        EXPECT_EQ(poco.doc.variables.size(), compact.doc.variables.size()) << text;
        EXPECT_EQ(poco.doc.settings, compact.doc.settings) << text;
        EXPECT_EQ(poco.doc.warnings, compact.doc.warnings) << text;
        EXPECT_EQ(poco.doc.routingGroups.size(), compact.doc.routingGroups.size()) << text;
        for (std::size_t i = 0; i < poco.doc.routingGroups.size() && i < compact.doc.routingGroups.size(); ++i) {
            const auto& a = poco.doc.routingGroups[i].subs;
            const auto& b = compact.doc.routingGroups[i].subs;
            // Fatal, unlike the checks around it, because the loop below indexes both lists up to
            // the size of the first.
            ASSERT_EQ(a.size(), b.size()) << text;
            for (std::size_t j = 0; j < a.size(); ++j)
                EXPECT_TRUE(a[j].rxDevice == b[j].rxDevice && a[j].rxChannel == b[j].rxChannel &&
                            a[j].txDevice == b[j].txDevice && a[j].txChannel == b[j].txChannel)
                    << text;
        }
        EXPECT_EQ(poco.doc.globalVars.size(), compact.doc.globalVars.size()) << text;
    }
}

// A false from the compact parser means that it does not take the text, not that the text is bad
// JSON: "5" and "null" are valid but are turned down as lone values. The second half checks that
// numbers and null keep their kind when a parsed tree is converted to POCO values.
TEST(ConfigSourceTest, CompactReaderLeavesDoubtfulTextsToThePocoParser)
{
    // The text with the embedded NUL is built with its length, 9: seven characters of JSON, the
    // NUL and a blank. Without the length, the string would end at the NUL and be a valid
    // document.
    const std::string cases[] = {
        R"({"a":99999999999999999999})", // beyond 64 bits: the POCO parser refuses it with its message
        R"({"a":18446744073709551616})",  // 2^64, which the POCO number parser would read as 0
        R"({"a":-9223372036854775809})",
        R"({"a":1e400})",
        std::string("{\"a\":1}\0 ", 9), // an embedded NUL
        "{\"a\":\"\xff\"}",             // not UTF-8
        R"({"a":"\ud800"})",
        R"({"a":"x\ude00"})", // a low surrogate alone
        R"({"a\udc00":1})",
        R"({"a":1} x)",
        R"({"a":01})",
        "",
        R"("{format")", // a lone value at the top
        "5",
        "null",
        "{\"a\xf4\x8f", // a UTF-8 sequence cut off by the end of the text
    };
    for (const std::string& text : cases) {
        rapidjson::Document tree;
        EXPECT_FALSE(parseCompactJson(text, tree)) << text;
    }
    rapidjson::Document tree;
    // A list at the top is accepted, as are blanks around it. Its third number is 2^64 - 1, the
    // largest unsigned 64-bit value and one below the 2^64 refused above.
    ASSERT_TRUE(parseCompactJson(R"( [1, -2, 18446744073709551615, 0.5, "x", null, true] )", tree));
    const Poco::JSON::Array::Ptr list = toPocoValue(tree).extract<Poco::JSON::Array::Ptr>();
    ASSERT_EQ(list->size(), 7u);
    // The sign of the stored type matters: -2 has to arrive as a signed integer, while 2^64 - 1
    // fits only an unsigned one.
    EXPECT_TRUE(list->get(1).isSigned());
    EXPECT_EQ(list->get(1).convert<int64_t>(), -2);
    EXPECT_FALSE(list->get(2).isSigned());
    EXPECT_EQ(list->get(2).convert<uint64_t>(), 18446744073709551615ull);
    // 0.5 must stay a floating-point value and not be cut to an integer.
    EXPECT_FALSE(list->get(3).isInteger());
    // A JSON null becomes an empty value, but it still keeps its place in the list.
    EXPECT_TRUE(list->get(5).isEmpty());
}

TEST(ConfigSourceTest, CompactReaderLeavesTextsNestedPastTheBoundToTheParser)
{
    // Each shape and depth of the shared flood cases lies past the bound and must be turned down
    // with a plain false.
    for (const auto& c : test::floodCases()) {
        rapidjson::Document tree;
        EXPECT_FALSE(parseCompactJson(test::nestedJson(c.shape, c.depth), tree))
            << nestingName(c.shape) << " " << c.depth;
    }
    // Pins the bound from both sides, for objects and for lists: 512 levels are accepted and 513
    // are not.
    for (const auto shape : {test::Nesting::Objects, test::Nesting::Arrays}) {
        rapidjson::Document deepest;
        ASSERT_TRUE(parseCompactJson(test::nestedJson(shape, 512), deepest)) << nestingName(shape);
        // The conversion has to cope with the deepest tree that the parser lets through.
        EXPECT_FALSE(toPocoValue(deepest).isEmpty());
        rapidjson::Document past;
        EXPECT_FALSE(parseCompactJson(test::nestedJson(shape, 513), past)) << nestingName(shape);
    }
}

} // namespace
