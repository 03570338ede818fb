/*
 * Exercises the Glow encoder and the streaming reader together. Elements are built as plain
 * structs, encoded, fed back in pieces of various sizes and compared field by field. Other tests
 * feed hand-written or damaged bytes to fix what the reader does with them: broken framing and
 * exceeded limits throw, while a single element that cannot be converted is left out and its
 * neighbours survive. The reader keeps unfinished bytes between feeds and hands over each root
 * through its callback once the message is complete.
 */
#include "nodes/console/ember/Glow.h"
#include "nodes/console/ember/GlowReader.h"
#include "nodes/console/ember/GlowRequests.h"

#include "peers/S101Fake.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tvq::nodes::ember;

namespace {

using Bytes = std::vector<uint8_t>;

GlowElement element(int type) {
    GlowElement e;
    e.type = type;
    return e;
}

// For elements known by their number below a parent; qualified() is the counterpart for those that
// carry their full path.
GlowElement numbered(int type, int32_t number, std::string identifier = {}) {
    GlowElement e = element(type);
    e.number = number;
    e.identifier = std::move(identifier);
    return e;
}

GlowElement qualified(int type, std::vector<uint32_t> path, std::string identifier = {}) {
    GlowElement e = element(type);
    e.path = std::move(path);
    e.identifier = std::move(identifier);
    return e;
}

// The reader reports whole roots, so a test element needs this wrapper before it can be encoded
// and read back.
GlowElement rootOf(std::vector<GlowElement> elements) {
    GlowElement root = element(glow::RootElementCollection);
    root.children = std::move(elements);
    return root;
}

// Returns void because the ASSERT macros need that. A different kind ends the comparison, since
// the remaining fields would then add nothing but noise.
void expectSameValue(const GlowValue& a, const GlowValue& b, const std::string& where) {
    ASSERT_EQ(a.kind, b.kind) << where;
    EXPECT_EQ(a.integer, b.integer) << where;
    EXPECT_EQ(a.boolean, b.boolean) << where;
    EXPECT_EQ(a.text, b.text) << where;
    // NaN is unequal to itself, so a plain comparison would fail even for a correct round trip.
    if (std::isnan(a.real)) EXPECT_TRUE(std::isnan(b.real)) << where;
    else EXPECT_EQ(a.real, b.real) << where;
}

// Walks both trees in step and extends the location on the way, so a failure in the second child
// of the first element reads "root/0/1".
void expectSame(const GlowElement& a, const GlowElement& b, const std::string& where = "root") {
    EXPECT_EQ(a.type, b.type) << where;
    EXPECT_EQ(a.number, b.number) << where;
    EXPECT_EQ(a.path, b.path) << where;
    EXPECT_EQ(a.identifier, b.identifier) << where;
    EXPECT_EQ(a.description, b.description) << where;
    expectSameValue(a.value, b.value, where);
    EXPECT_EQ(a.access, b.access) << where;
    EXPECT_EQ(a.dirFieldMask, b.dirFieldMask) << where;
    EXPECT_EQ(a.hasChildren, b.hasChildren) << where;
    // The loop below indexes both lists, so their sizes must agree first. A failed ASSERT leaves
    // this call but not the callers, which go on with the next sibling.
    ASSERT_EQ(a.children.size(), b.children.size()) << where;
    for (std::size_t i = 0; i < a.children.size(); ++i)
        expectSame(a.children[i], b.children[i], where + "/" + std::to_string(i));
}

// A Node with the number whose children collection holds the given encoded elements.
Bytes nodeWithChildren(int32_t number, const std::vector<Bytes>& children) {
    // Assembled by hand because the children arrive as encoded bytes, possibly damaged ones that
    // no GlowElement could describe.
    Bytes items;
    for (const Bytes& child : children) {
        BerWriter item;
        // Each member of the collection needs its own [0] wrapper around the encoded element.
        item.constructed(contextTag(0), child);
        items.insert(items.end(), item.bytes().begin(), item.bytes().end());
    }
    BerWriter collection;
    collection.constructed(applicationTag(glow::ElementCollection), items);
    BerWriter n;
    n.integer(number);
    BerWriter numberField;
    numberField.constructed(contextTag(0), n.bytes());
    BerWriter childrenField;
    childrenField.constructed(contextTag(2), collection.bytes());
    // The body is the number field [0] followed by the children field [2], and the node's tag goes
    // around both.
    Bytes body = numberField.bytes();
    body.insert(body.end(), childrenField.bytes().begin(), childrenField.bytes().end());
    BerWriter node;
    node.constructed(applicationTag(glow::Node), body);
    return node.take();
}

// Feeds the bytes in pieces of the given size, which must not be 0 or the loop would stand still.
// The last piece may be shorter.
std::vector<GlowElement> readAll(const Bytes& bytes, std::size_t chunk) {
    std::vector<GlowElement> roots;
    GlowReader reader([&](GlowElement&& r) { roots.push_back(std::move(r)); });
    for (std::size_t pos = 0; pos < bytes.size(); pos += chunk)
        reader.feed(bytes.data() + pos, std::min(chunk, bytes.size() - pos));
    // Nothing may stay behind after the last message; a remainder would mean the reader misjudged
    // where it ended.
    EXPECT_EQ(reader.buffered(), 0u);
    return roots;
}

} // namespace

TEST(Glow, EveryElementAndValueTypeRoundTrips) {
    // Fills in each of the common fields, so one that gets lost or swapped on the way shows up in
    // the comparison.
    auto parameter = [](GlowValue v) {
        GlowElement p = numbered(glow::Parameter, 7, "Gain");
        p.description = "Fader gain";
        p.value = std::move(v);
        p.access = 3;
        return p;
    };
    GlowElement nodeWithChildren = numbered(glow::Node, 1, "Console");
    nodeWithChildren.description = "Main desk";
    nodeWithChildren.hasChildren = true;
    nodeWithChildren.children = {parameter(GlowValue::ofInteger(-12)), numbered(glow::Node, 2)};
    // 300000 takes three bytes in base 128, which covers path elements longer than one byte.
    GlowElement qnode = qualified(glow::QualifiedNode, {1, 2, 300000});
    qnode.hasChildren = true;
    qnode.children = {numbered(glow::Parameter, 4, "x")};
    GlowElement qparam = qualified(glow::QualifiedParameter, {1, 3}, "Mute");
    qparam.value = GlowValue::ofBoolean(true);
    qparam.access = 1;
    GlowElement command = numbered(glow::Command, glow::GetDirectory);
    command.dirFieldMask = -1;
    GlowElement unknownApp = element(24);   // a template: kept by its tag number
    GlowElement invocation = element(glow::InvocationResult);

    struct Case {
        const char* what;
        GlowElement e;
    };
    const Case cases[] = {
        {"integer 64-bit", parameter(GlowValue::ofInteger(5000000000LL))},
        {"integer negative", parameter(GlowValue::ofInteger(-5))},
        {"real", parameter(GlowValue::ofReal(-0.125))},
        {"real infinity", parameter(GlowValue::ofReal(HUGE_VAL))},
        {"string", parameter(GlowValue::ofString("Mic \xC3\xBC"))},
        {"empty string", parameter(GlowValue::ofString(""))},
        {"boolean", parameter(GlowValue::ofBoolean(false))},
        {"octets", parameter(GlowValue::ofOctets(std::string("\x00\x01", 2)))},
        {"null", parameter(GlowValue::ofNull())},
        {"parameter without contents", numbered(glow::Parameter, 9)},
        {"node with children", nodeWithChildren},
        {"qualified node", qnode},
        {"qualified parameter", qparam},
        {"matrix", numbered(glow::Matrix, 4, "Router")},
        {"qualified matrix", qualified(glow::QualifiedMatrix, {2, 1}, "XY")},
        {"function", numbered(glow::Function, 5, "Reset")},
        {"qualified function", qualified(glow::QualifiedFunction, {2, 5})},
        {"command", command},
        {"invocation result (skipped)", invocation},
        {"unknown application element", unknownApp},
        {"negative element number", numbered(glow::Node, -1)},
    };
    for (const Case& c : cases) {
        const GlowElement root = rootOf({c.e});
        const Bytes bytes = encodeGlow(root);
        // The same bytes whole, one by one and in sevens: the cuts fall inside tags, lengths and
        // contents, and the result must not depend on them.
        for (std::size_t chunk : {bytes.size(), std::size_t{1}, std::size_t{7}}) {
            const auto roots = readAll(bytes, chunk);
            ASSERT_EQ(roots.size(), 1u) << c.what;
            expectSame(roots[0], root, c.what);
        }
    }
}

TEST(Glow, StreamCollectionIsDecodedAndSkipped) {
    // Root { StreamCollection { [0] StreamEntry { [0] INTEGER 1, [1] INTEGER 5 } } }
    const Bytes bytes{0x60, 0x10, 0x66, 0x0E, 0xA0, 0x0C, 0x65, 0x0A, 0xA0, 0x03, 0x02, 0x01, 0x01,
                      0xA1, 0x03, 0x02, 0x01, 0x05};
    const auto roots = readAll(bytes, 3);
    ASSERT_EQ(roots.size(), 1u);
    // The callback still fires for such a message, with the collection's own type on the root and
    // no children. Callers have to expect a root that holds no elements.
    EXPECT_EQ(roots[0].type, glow::StreamCollection);
    EXPECT_TRUE(roots[0].children.empty());
    std::vector<std::pair<std::string, std::string>> values;
    collectParameterValues(roots[0], {}, values);
    EXPECT_TRUE(values.empty());
}

TEST(Glow, ReaderTakesSeveralMessagesAndIndefiniteLengths) {
    GlowElement p = numbered(glow::Parameter, 2);
    p.value = GlowValue::ofInteger(7);
    Bytes both = encodeGlow(rootOf({p}));
    const Bytes second = encodeGlow(rootOf({numbered(glow::Node, 3)}));
    both.insert(both.end(), second.begin(), second.end());
    // In pieces of five bytes, one feed can carry the end of the first message together with the
    // start of the second.
    EXPECT_EQ(readAll(both, 5).size(), 2u);

    // The same parameter written with indefinite lengths throughout.
    const Bytes indefinite{0x60, 0x80, 0x6B, 0x80, 0xA0, 0x80, 0x61, 0x80, 0xA0, 0x80, 0x02, 0x01, 0x02, 0x00, 0x00,
                           0xA1, 0x80, 0x31, 0x80, 0xA2, 0x80, 0x02, 0x01, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    Bytes twice = indefinite;
    twice.insert(twice.end(), indefinite.begin(), indefinite.end());
    // Fed whole, both messages arrive in a single call, so the reader has to carry on with what
    // follows the first end.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, twice.size()})
        EXPECT_EQ(readAll(twice, chunk).size(), 2u) << "chunks of " << chunk;
    const auto roots = readAll(indefinite, 4);
    ASSERT_EQ(roots.size(), 1u);
    ASSERT_EQ(roots[0].children.size(), 1u);
    EXPECT_EQ(roots[0].children[0].number, 2);
    EXPECT_EQ(roots[0].children[0].value.integer, 7);
}

// Broken framing leaves no way to tell where the next message starts, so feed() throws. After
// reset() the same reader must take a good message as if nothing had happened.
TEST(Glow, MalformedInputThrowsAndResetRecovers) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"hostile length", {0x60, 0x84, 0x7F, 0xFF, 0xFF, 0xFF}},
        {"child longer than its parent", {0x60, 0x03, 0x6B, 0x09, 0x00}},
    };
    const Bytes good = encodeGlow(rootOf({numbered(glow::Node, 1)}));
    for (const Case& c : cases) {
        int roots = 0;
        GlowReader reader([&](GlowElement&&) { ++roots; });
        EXPECT_THROW(reader.feed(c.bytes.data(), c.bytes.size()), BerError) << c.what;
        reader.reset();
        reader.feed(good.data(), good.size());
        // Exactly one root: the good message was delivered and the broken one produced no
        // callback.
        EXPECT_EQ(roots, 1) << c.what;
    }
}

// In contrast to broken framing, the message can still be walked here, so the loss is limited to
// one element and feed() does not throw.
TEST(Glow, ElementThatCannotBeConvertedIsLeftOutAndTheRestKept) {
    const Bytes before = tvq::test::encodedGlowElement(numbered(glow::Node, 1, "Desk"));
    GlowElement gain = numbered(glow::Parameter, 2, "Gain");
    gain.value = GlowValue::ofInteger(7);
    GlowElement qualifiedGain = qualified(glow::QualifiedParameter, {3, 1});
    qualifiedGain.value = GlowValue::ofString("x");
    const Bytes after = tvq::test::encodedGlowElement(gain);
    const Bytes last = tvq::test::encodedGlowElement(qualifiedGain);
    for (const auto& bad : tvq::test::badGlowElements()) {
        const Bytes message = tvq::test::glowMessageOf({before, bad.bytes, after, last});
        const auto roots = readAll(message, message.size());
        ASSERT_EQ(roots.size(), 1u) << bad.what;
        // Four elements went in and three come out. The bad one stood second, so the checks below
        // prove that reading went on behind it.
        ASSERT_EQ(roots[0].children.size(), 3u) << bad.what;
        EXPECT_EQ(roots[0].children[0].identifier, "Desk") << bad.what;
        EXPECT_EQ(roots[0].children[1].number, 2) << bad.what;
        EXPECT_EQ(roots[0].children[2].path, (std::vector<uint32_t>{3, 1})) << bad.what;
        std::vector<std::pair<std::string, std::string>> values;
        collectParameterValues(roots[0], {}, values);
        // The node "Desk" contributes nothing because it has no value. The plain parameter
        // directly below the root gets the path /2, and the qualified one keeps its own.
        EXPECT_EQ(values, (std::vector<std::pair<std::string, std::string>>{{"/2", "7"}, {"/3/1", "x"}})) << bad.what;
    }
    // The same bad elements deeper down: the node keeps its other children.
    for (const auto& bad : tvq::test::badGlowElements()) {
        const auto roots = readAll(tvq::test::glowMessageOf({nodeWithChildren(1, {bad.bytes, after})}), 7);
        ASSERT_EQ(roots.size(), 1u) << bad.what;
        ASSERT_EQ(roots[0].children.size(), 1u) << bad.what;
        ASSERT_EQ(roots[0].children[0].children.size(), 1u) << bad.what;
        EXPECT_EQ(roots[0].children[0].children[0].identifier, "Gain") << bad.what;
    }
}

// An unreadable value costs less than an unreadable element: number and identifier stay usable,
// and the kind None tells callers that there is no value to show.
TEST(Glow, ParameterWithAnUnreadableValueStaysWithoutValue) {
    // Parameter 4 "G" whose value is a REAL in decimal form, which is not supported.
    const Bytes decimalReal{0x61, 0x13, 0xA0, 0x03, 0x02, 0x01, 0x04, 0xA1, 0x0C, 0x31, 0x0A, 0xA0, 0x03,
                            0x0C, 0x01, 0x47, 0xA2, 0x03, 0x09, 0x01, 0x01};
    const auto roots = readAll(tvq::test::glowMessageOf({decimalReal}), 5);
    ASSERT_EQ(roots.size(), 1u);
    ASSERT_EQ(roots[0].children.size(), 1u);
    EXPECT_EQ(roots[0].children[0].identifier, "G");
    EXPECT_EQ(roots[0].children[0].value.kind, GlowValue::None);
}

TEST(Glow, ReaderRefusesToBufferBeyondTheCap) {
    // An indefinite-length root that never ends: empty values keep arriving.
    GlowReader reader;
    const Bytes start{0x60, 0x80};
    reader.feed(start.data(), start.size());
    Bytes chunk;
    // Builds 1 MiB of two-byte values, so the ten feeds below offer up to 10 MiB to a message that
    // has no end.
    for (int i = 0; i < (1 << 19); ++i) {
        chunk.push_back(0x04);
        chunk.push_back(0x00);
    }
    EXPECT_THROW(
        {
            for (int i = 0; i < 10; ++i) reader.feed(chunk.data(), chunk.size());
        },
        BerError);
    // The buffer is released along with the error, so a refused message does not go on holding
    // memory.
    EXPECT_EQ(reader.buffered(), 0u);
}

// Each of the two limits is tested alone while the other leaves room. The byte limit is inclusive:
// a message of exactly that size passes, and one byte less refuses it.
TEST(Glow, LoweredMessageLimitsRefuseLargerMessagesOnly) {
    std::vector<GlowElement> parameters;
    for (int32_t i = 1; i <= 100; ++i) {
        GlowElement p = numbered(glow::Parameter, i, "P");
        p.value = GlowValue::ofInteger(i);
        parameters.push_back(p);
    }
    // 100 parameters of ten TLVs, plus the root and its collection, fall between the 500 and 2000
    // used as value limits below.
    const Bytes message = encodeGlow(rootOf(parameters));  // ten TLVs per parameter, about 1,000 in all
    struct Case {
        std::size_t bytes, values;
        bool read;
    };
    // The last case gives both limits the largest possible number, which must not wrap around and
    // refuse the message.
    for (const Case c : {Case{message.size(), 2000, true}, Case{message.size() - 1, 2000, false},
                         Case{1u << 20, 500, false}, Case{SIZE_MAX, SIZE_MAX, true}}) {
        int roots = 0;
        GlowReader reader([&](GlowElement&&) { ++roots; });
        // Set before the first feed, so the limits hold for the whole message.
        reader.setMessageLimits(c.bytes, c.values);
        if (c.read) {
            reader.feed(message.data(), message.size());
            EXPECT_EQ(roots, 1) << c.bytes << " bytes, " << c.values << " values";
        } else {
            EXPECT_THROW(reader.feed(message.data(), message.size()), BerError) << c.bytes << " bytes, " << c.values << " values";
            EXPECT_EQ(reader.buffered(), 0u);
        }
    }
}

TEST(Glow, MessageOfCountlessTinyValuesIsRefused) {
    // The length 0x200000 matches the bytes appended below, and each pair of zeros reads as a tag
    // with length 0. The message is complete and consistent in itself, so what gets refused is the
    // sheer number of values, under the reader's default limits.
    Bytes message{0x60, 0x83, 0x20, 0x00, 0x00};  // 2 MiB of empty values: a million TLVs
    message.resize(message.size() + 0x200000, 0x00);
    GlowReader reader;
    EXPECT_THROW(reader.feed(message.data(), message.size()), BerError);
}
