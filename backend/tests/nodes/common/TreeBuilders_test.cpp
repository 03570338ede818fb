/*
 * Checks the helpers that build the JSON tree of a device, by comparing their compact text, and
 * the ones that turn values into display text. Leaves are appended to a children array, which a
 * folder or the device then takes as its content. Cutting long text must respect UTF-8 character
 * boundaries, so those cases are worked out in bytes.
 */
#include "nodes/common/TreeBuilders.h"
#include "core/Utf8Cut.h"
#include "support/CompactJson.h"

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <gtest/gtest.h>

using namespace tvq;
using tvq::test::compactJson;

namespace {

// The ellipsis character in UTF-8. It is added after the cut, so a shortened text can reach 1024 +
// 3 = 1027 bytes.
const std::string kEllipsis = "\xE2\x80\xA6";

} // namespace

TEST(TreeBuilders, LeafShapesWriteTheirMembersInKeyOrder) {
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    nodes::addLeaf(children, "a", "string", "v", false);
    // The value stays a JSON string even for an integer leaf, and "readonly" is written only when
    // the flag is true.
    nodes::addLeaf(children, "n", "integer", "12", true);
    nodes::addDescribedLeaf(children, "registry/<section>/<key>", "writes a registry key");
    nodes::addFunctionLeaf(children, "PLAY", "/PLAY", "plays");
    nodes::addErrorLeaf(children, "Connection error: refused");
    EXPECT_EQ(compactJson(children),
              R"([{"name":"a","type":"string","value":"v"},)"
              R"({"name":"n","readonly":true,"type":"integer","value":"12"},)"
              R"({"description":"writes a registry key","name":"registry/<section>/<key>","type":"string"},)"
              R"({"description":"plays","name":"PLAY","path":"/PLAY","type":"function"},)"
              R"({"name":"Connection error: refused","type":"error"}])");
}

TEST(TreeBuilders, AnEarlierReadSaysWhenItWasMade) {
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    // 2026-12-14 18:30:05.750 UTC: the entry gives whole seconds.
    nodes::addEarlierReadLeaf(children, Poco::Timestamp(Poco::Timestamp::TimeVal(1797273005750000)));
    // The fraction is dropped, not rounded: 05.750 gives 05.
    EXPECT_EQ(compactJson(children),
              R"([{"name":"earlier answer, read at 2026-12-14T18:30:05Z; a new read is under way","type":"info"}])");
}

TEST(TreeBuilders, DeviceAndFolderNest) {
    Poco::JSON::Array::Ptr inner = new Poco::JSON::Array;
    nodes::addLeaf(inner, "x", "string", "1", true);
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    nodes::addFolder(children, "f", inner);
    EXPECT_EQ(compactJson(nodes::deviceTree("D", children)),
              R"([{"children":[{"children":[{"name":"x","readonly":true,"type":"string","value":"1"}],)"
              R"("name":"f","type":"folder"}],"name":"D","type":"device"}])");
}

TEST(TreeBuilders, DisplayTextIsCutAtCharacterBoundaries) {
    const std::string euro = "\xE2\x82\xAC";           // 3 bytes
    const std::string clef = "\xF0\x9D\x84\x9E";       // 4 bytes
    // The leading one-byte "x" puts each two-byte character at an odd offset, so byte 1024 falls
    // in the middle of one. The cut then steps back to 1023: the "x" and 511 whole characters.
    std::string umlauts = "x";
    for (int i = 0; i < 600; ++i) umlauts += "\xC3\xA4";
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"1024 bytes stay", std::string(1024, 'x'), std::string(1024, 'x')},
        {"1025 bytes are cut", std::string(1025, 'x'), std::string(1024, 'x') + kEllipsis},
        {"character ends at the cut", std::string(1021, 'x') + euro + "y", std::string(1021, 'x') + euro + kEllipsis},
        {"cut after the lead byte", std::string(1023, 'x') + euro, std::string(1023, 'x') + kEllipsis},
        {"cut inside a 3-byte character", std::string(1022, 'x') + euro + "y", std::string(1022, 'x') + kEllipsis},
        {"cut at the last byte of a 4-byte character", std::string(1021, 'x') + clef,
         std::string(1021, 'x') + kEllipsis},
        {"two-byte characters throughout", umlauts, umlauts.substr(0, 1023) + kEllipsis},
        {"continuation bytes only stay a byte cut", std::string(1100, '\x80'), std::string(1024, '\x80') + kEllipsis},
    };
    // The limit is 1024 bytes. 1021 + 3 bytes fit exactly, so the euro sign stays; after 1022 only
    // two of its bytes would fit, so the cut goes back to 1022. Bare continuation bytes offer no
    // character start to go back to and are cut at 1024.
    for (const auto& c : cases) EXPECT_EQ(nodes::truncateForDisplay(c.text), c.expected) << c.what;
}

TEST(TreeBuilders, Utf8CutNeverSplitsACharacter) {
    const std::string text = "a\xC3\xA4\xE2\x82\xAC\xF0\x9D\x84\x9E";
    // The characters take 1, 2, 3 and 4 bytes and end at 1, 3, 6 and 10. A limit of 5 therefore
    // gives 3, and a limit of 11, past the end, gives the full length of 10.
    const std::size_t expected[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 10};
    for (std::size_t max = 0; max < std::size(expected); ++max)
        EXPECT_EQ(tvq::utf8CutLength(text, max), expected[max]) << max;
}

TEST(TreeBuilders, JsonValueText) {
    Poco::JSON::Parser parser;
    const Poco::Dynamic::Var doc = parser.parse(R"({"a":[1,2],"b":true,"c":"x\"y","d":null,"e":{"k":"v"},"f":2.5})");
    const auto object = doc.extract<Poco::JSON::Object::Ptr>();
    EXPECT_EQ(nodes::jsonValueToText(object->get("a")), "[1,2]");
    EXPECT_EQ(nodes::jsonValueToText(object->get("b")), "true");
    // A string comes out as its bare text, without quotes or escapes, while arrays and objects
    // keep their JSON form and null becomes empty text.
    EXPECT_EQ(nodes::jsonValueToText(object->get("c")), "x\"y");
    EXPECT_EQ(nodes::jsonValueToText(object->get("d")), "");
    EXPECT_EQ(nodes::jsonValueToText(object->get("e")), R"({"k":"v"})");
    EXPECT_EQ(nodes::jsonValueToText(object->get("f")), "2.5");
}
