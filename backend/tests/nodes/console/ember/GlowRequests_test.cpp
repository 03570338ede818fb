/*
 * Covers the step between console paths or texts and Glow messages. Outgoing frames are built,
 * then unwrapped by the real S101 decoder and Glow reader, so the assertions look at what a peer
 * would understand and not at raw bytes. In the other direction, decoded parameters are turned
 * into text and collected with their full paths. Values that do not suit the declared type end in
 * an EmberValueError before there is a frame to send.
 */
#include "nodes/console/ember/GlowReader.h"
#include "nodes/console/ember/GlowRequests.h"
#include "nodes/console/ember/S101.h"

#include <gtest/gtest.h>

using namespace tvq::nodes::ember;

namespace {

// The Glow root inside one frame built by the request builders.
GlowElement decodeFrame(const std::vector<uint8_t>& frame) {
    // The S101 decoder strips the framing and hands each message to handleS101Message(), which
    // feeds the Glow reader. The reader then reports the finished root through its callback.
    S101Decoder decoder;
    std::vector<GlowElement> roots;
    GlowReader reader([&](GlowElement&& r) { roots.push_back(std::move(r)); });
    decoder.feed(frame.data(), frame.size(), [&](const uint8_t* m, std::size_t n) {
        EXPECT_TRUE(handleS101Message(m, n, reader, {}));
    });
    EXPECT_EQ(roots.size(), 1u);
    // The empty element keeps this helper from indexing an empty vector after the count check has
    // failed.
    return roots.empty() ? GlowElement{} : roots[0];
}

GlowValue sentValue(const std::string& type, const std::string& text) {
    // The value makes the full trip through a frame, so the result shows what was encoded and not
    // just how the text was parsed.
    const GlowElement root = decodeFrame(buildSetFrame({1, 2}, type, text));
    EXPECT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].type, glow::QualifiedParameter);
    EXPECT_EQ(root.children[0].path, (std::vector<uint32_t>{1, 2}));
    return root.children[0].value;
}

} // namespace

TEST(GlowRequests, PathTexts) {
    EXPECT_EQ(formatOidPath({1, 2, 3}), "/1/2/3");
    EXPECT_EQ(formatOidPath({}), "");
    EXPECT_EQ(formatOidPath({-1}), "/-1");
    // Object identifiers are unsigned 32-bit numbers, so the largest one must not print as -1,
    // while OidPath elements are signed.
    EXPECT_EQ(formatObjectIdentifier({1, 4294967295u}), "/1/4294967295");
    EXPECT_EQ(parentPath({1, 2, 3}), (OidPath{1, 2}));
    // A path of one element is its own parent. Code that climbs with parentPath() has to stop
    // there itself, or it would loop.
    EXPECT_EQ(parentPath({5}), (OidPath{5}));
    EXPECT_EQ(parentPath({}), OidPath{});
}

TEST(GlowRequests, CommandsAreQualifiedNodesWithOneCommand) {
    for (int command : {glow::Subscribe, glow::Unsubscribe, glow::GetDirectory}) {
        const GlowElement root = decodeFrame(buildCommandFrame({1, 2, 3}, command));
        ASSERT_EQ(root.type, glow::RootElementCollection);
        ASSERT_EQ(root.children.size(), 1u);
        const GlowElement& node = root.children[0];
        EXPECT_EQ(node.type, glow::QualifiedNode);
        EXPECT_EQ(node.path, (std::vector<uint32_t>{1, 2, 3}));
        ASSERT_EQ(node.children.size(), 1u);
        EXPECT_EQ(node.children[0].type, glow::Command);
        EXPECT_EQ(node.children[0].number, command);
        EXPECT_EQ(node.children[0].dirFieldMask, -1);
    }
    // An empty path leaves nothing to qualify, so the command sits directly in the root
    // collection.
    const GlowElement root = decodeFrame(buildCommandFrame({}, glow::GetDirectory));
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].type, glow::Command) << "GetDirectory on the root has no QualifiedNode";
}

// Type names match in any letter case, but boolean texts do not: "true", "True" and "1" give true,
// and "TRUE" gives false. Integers accept surrounding blanks and the words true and false. A type
// without a rule of its own, such as "enum" or the empty one, sends the text as a string.
TEST(GlowRequests, SetValuesByType) {
    struct Case {
        const char* type;
        const char* text;
        GlowValue expected;
    };
    const Case cases[] = {
        {"Integer", "42", GlowValue::ofInteger(42)},
        {"integer", " -7 ", GlowValue::ofInteger(-7)},
        {"integer", "true", GlowValue::ofInteger(1)},
        {"integer", "false", GlowValue::ofInteger(0)},
        {"integer", "2147483647", GlowValue::ofInteger(2147483647)},
        {"REAL", "1.5", GlowValue::ofReal(1.5)},
        {"real", "-2e3", GlowValue::ofReal(-2000.0)},
        {"boolean", "true", GlowValue::ofBoolean(true)},
        {"bool", "True", GlowValue::ofBoolean(true)},
        {"boolean", "1", GlowValue::ofBoolean(true)},
        {"boolean", "TRUE", GlowValue::ofBoolean(false)},
        {"boolean", "no", GlowValue::ofBoolean(false)},
        {"enum", "2", GlowValue::ofString("2")},
        {"string", "a b", GlowValue::ofString("a b")},
        {"", "x", GlowValue::ofString("x")},
    };
    for (const Case& c : cases) {
        const GlowValue v = sentValue(c.type, c.text);
        // All the fields are compared, not just the one that the kind selects, so a stray value in
        // an unused field shows up too.
        EXPECT_EQ(v.kind, c.expected.kind) << c.type << " " << c.text;
        EXPECT_EQ(v.integer, c.expected.integer) << c.type << " " << c.text;
        EXPECT_EQ(v.real, c.expected.real) << c.type << " " << c.text;
        EXPECT_EQ(v.boolean, c.expected.boolean) << c.type << " " << c.text;
        EXPECT_EQ(v.text, c.expected.text) << c.type << " " << c.text;
    }
}

// The whole text has to parse, so "42abc" fails instead of giving 42. Integers are held to 32
// bits, which 3000000000 exceeds, reals take a decimal point and no comma, and 1e999 overflows a
// double.
TEST(GlowRequests, ValuesThatDoNotFitTheTypeAreRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {"integer", "abc"}, {"integer", "3000000000"}, {"integer", "42abc"}, {"integer", ""},
        {"integer", "1.5"}, {"real", "1,5"}, {"real", ""}, {"real", "x"}, {"real", "1e999"},
    };
    for (const auto& [type, text] : cases)
        EXPECT_THROW(buildSetFrame({1}, type, text), EmberValueError) << type << " '" << text << "'";
}

// Reals are printed with six significant digits, so 1234567 becomes 1.23457e+06 and loses
// precision. Integers keep all their digits, even beyond 32 bits. Octets, null and a missing value
// have no text form, and the function then returns false.
TEST(GlowRequests, ValueTexts) {
    struct Case {
        GlowValue value;
        bool ok;
        const char* text;
    };
    const Case cases[] = {
        {GlowValue::ofReal(0.1), true, "0.1"},       {GlowValue::ofReal(100000000.0), true, "1e+08"},
        {GlowValue::ofReal(1234567.0), true, "1.23457e+06"}, {GlowValue::ofReal(-3.0), true, "-3"},
        {GlowValue::ofInteger(-5), true, "-5"},      {GlowValue::ofInteger(5000000000LL), true, "5000000000"},
        {GlowValue::ofString("x"), true, "x"},        {GlowValue::ofBoolean(true), true, "true"},
        {GlowValue::ofOctets("ab"), false, ""},        {GlowValue::ofNull(), false, ""},
        {GlowValue{}, false, ""},
    };
    for (const Case& c : cases) {
        GlowElement p;
        p.type = glow::Parameter;
        p.value = c.value;
        std::string text;
        EXPECT_EQ(glowValueToText(p, text), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(text, c.text);
    }
}

TEST(GlowRequests, CollectsValuesInWalkOrder) {
    GlowElement p2;
    p2.type = glow::Parameter;
    p2.number = 2;
    p2.value = GlowValue::ofInteger(7);
    GlowElement p4;
    p4.type = glow::Parameter;
    p4.number = 4;
    p4.value = GlowValue::ofString("x");
    GlowElement n3;
    n3.type = glow::Node;
    n3.number = 3;
    // The child is copied in, so each element must be complete before it is put into its parent.
    n3.children = {p4};
    GlowElement n1;
    n1.type = glow::Node;
    n1.number = 1;
    n1.children = {p2, n3};
    GlowElement qp;
    qp.type = glow::QualifiedParameter;
    qp.path = {1, 2, 3};
    qp.value = GlowValue::ofBoolean(false);
    // A kind without a text form is left out of the result instead of appearing with an empty
    // text.
    GlowElement octets = qp;
    octets.value = GlowValue::ofOctets("zz");
    GlowElement root;
    root.type = glow::RootElementCollection;
    root.children = {n1, qp, octets};

    std::vector<std::pair<std::string, std::string>> values;
    // Plain elements add their number to the path of their parents: node 1, node 3 and parameter 4
    // give /1/3/4. A qualified element brings its full path along. The result follows the walk and
    // is not sorted, so /1/2/3 comes last.
    collectParameterValues(root, {}, values);
    const std::vector<std::pair<std::string, std::string>> expected{{"/1/2", "7"}, {"/1/3/4", "x"}, {"/1/2/3", "false"}};
    EXPECT_EQ(values, expected);
}
