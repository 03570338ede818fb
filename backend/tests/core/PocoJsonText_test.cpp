/*
 * Checks that PocoJsonText, which writes JSON piece by piece, gives the same bytes as POCO does
 * for the same content. The expected text comes from a printed POCO tree or from Poco::toJSON and
 * is compared with what the writer's calls produced. The writer emits members as they come, so a
 * test has to write them in the order in which the tree prints them.
 */
#include "core/PocoJsonText.h"

#include "support/ListTexts.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>

#include <gtest/gtest.h>

#include <Poco/JSONString.h>

#include <random>
#include <sstream>

namespace tvq {
namespace {

std::string printed(const Poco::JSON::Array::Ptr& tree) {
    std::ostringstream out;
    tree->stringify(out);
    return out.str();
}

TEST(PocoJsonText, TextsHaveTheBytesOfAPrintedTree) {
    for (const std::string& value : test::listTexts()) {
        Poco::JSON::Object::Ptr object = new Poco::JSON::Object;
        object->set("a", value);
        object->set(value, int64_t(-7));
        object->set("z", true);
        Poco::JSON::Array::Ptr tree = new Poco::JSON::Array;
        tree->add(object);
        tree->add(value);

        PocoJsonText text;
        text.startArray();
        text.startObject();
        // The tree prints its members in ascending order of name.
        const bool valueFirst = value < "a";
        if (valueFirst) {
            text.key(value);
            text.integer(-7);
        }
        text.key("a");
        text.text(value);
        if (!valueFirst && value < "z") {
            text.key(value);
            text.integer(-7);
        }
        text.key("z");
        text.boolean(true);
        if (!valueFirst && !(value < "z")) {
            text.key(value);
            text.integer(-7);
        }
        text.endObject();
        text.text(value);
        text.endArray();
        EXPECT_EQ(text.str(), printed(tree)) << value.substr(0, 40);
    }
}

// Plain runs are copied whole and each other byte escaped as POCO escapes it alone: that must
// give what POCO gives the whole text, whatever bytes come before and after.
TEST(PocoJsonText, AnyBytesHaveTheBytesOfPocosEscaping) {
    // The fixed seed repeats the same texts on each run, so a failing round can be reproduced by
    // its number.
    std::mt19937 random(20261215);
    // The zero byte is built by length, since the literal "\0" would convert to an empty string.
    const std::string pieces[] = {"\"", "\\", "/", "\n", std::string(1, '\0'), "\x1F", "\x7F", "\xC3\xA9",
                                  "\xE2\x80\xA8", "\xF0\x9F\x8E\x9A", "\xED\xA0\x80", "\xFF", "\xC3", "a", "bc"};
    for (int round = 0; round < 2000; ++round) {
        std::string value;
        const int length = std::uniform_int_distribution<int>(0, 40)(random);
        for (int i = 0; i < length; ++i) {
            if (random() % 3 == 0) value += static_cast<char>(random() % 256);
            else value += pieces[random() % std::size(pieces)];
        }
        PocoJsonText text;
        text.text(value);
        ASSERT_EQ(text.str(), Poco::toJSON(value, Poco::JSON_WRAP_STRINGS)) << round;
    }
    // Each byte value once, between two plain letters and this time as a member name, which also
    // covers the colon after it.
    for (int b = 0; b < 256; ++b) {
        const std::string value = "x" + std::string(1, static_cast<char>(b)) + "y";
        PocoJsonText text;
        text.key(value);
        text.boolean(true);
        EXPECT_EQ(text.str(), Poco::toJSON(value, Poco::JSON_WRAP_STRINGS) + ":true") << b;
    }
}

TEST(PocoJsonText, NestingNumbersAndStartingAgain) {
    Poco::JSON::Array::Ptr tree = new Poco::JSON::Array;
    Poco::JSON::Object::Ptr empty = new Poco::JSON::Object;
    tree->add(empty);
    tree->add(Poco::JSON::Array::Ptr(new Poco::JSON::Array));
    tree->add(int64_t(INT64_MIN));
    tree->add(int64_t(INT64_MAX));
    tree->add(false);

    PocoJsonText text;
    text.text("left over");
    // Must also forget that a value was already written, or a comma would come before the array.
    text.clear();
    text.startArray();
    text.startObject();
    text.endObject();
    text.startArray();
    text.endArray();
    text.integer(INT64_MIN);
    text.integer(INT64_MAX);
    text.boolean(false);
    text.endArray();
    EXPECT_EQ(text.str(), printed(tree));

    std::string taken = "old";
    // The old content of the target is replaced, not extended, and the writer is left empty for
    // the next text.
    text.moveTo(taken);
    EXPECT_EQ(taken, printed(tree));
    EXPECT_EQ(text.str(), "");
}

} // namespace
} // namespace tvq
