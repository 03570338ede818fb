/*
 * Checks that JSON nested too deeply is turned away by return value, a null object or an empty
 * optional, and that the limit sits exactly where expected.
 */
#include "nodes/common/ParseJsonObject.h"

#include "support/DeepJson.h"

#include <gtest/gtest.h>

namespace tvq::nodes {
namespace {

using test::Nesting;
using test::nestedJson;

TEST(ParseJsonObject, RepliesNestedPastTheBoundAreNoJson)
{
    for (const auto& c : test::floodCases()) {
        const std::string text = nestedJson(c.shape, c.depth);
        EXPECT_TRUE(parseJsonObject(text).isNull()) << nestingName(c.shape) << " " << c.depth;
        EXPECT_FALSE(parseJsonValue(text).has_value()) << nestingName(c.shape) << " " << c.depth;
    }
}

TEST(ParseJsonObject, RepliesUpToTheBoundAreRead)
{
    // The object itself is one level; a lone value is read inside one more.
    const auto object = parseJsonObject("{\"a\":" + nestedJson(Nesting::Arrays, 511) + "}");
    // One object around 511 arrays makes 512 levels, the deepest that is read; 512 arrays make 513
    // and give null. The assertion also guards the dereference below.
    ASSERT_FALSE(object.isNull());
    EXPECT_TRUE(object->isArray("a"));
    EXPECT_TRUE(parseJsonObject("{\"a\":" + nestedJson(Nesting::Arrays, 512) + "}").isNull());
    EXPECT_TRUE(parseJsonValue(nestedJson(Nesting::Objects, 511)).has_value());
    EXPECT_FALSE(parseJsonValue(nestedJson(Nesting::Objects, 512)).has_value());
}

} // namespace
} // namespace tvq::nodes
