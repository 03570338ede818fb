/*
 * Pins the depth limit that parseOutsideJson puts on JSON text: 512 levels are read, printed and
 * freed, and one more is refused with JsonTooDeep. Generated nested texts either come back
 * unchanged from the stringifier or end in the expected exception. Further tests separate this
 * limit from a tighter one given in the options and from ordinary syntax errors, which keep their
 * own exceptions.
 */
#include "core/OutsideJson.h"

#include "support/DeepJson.h"
#include "support/HangDeadline.h"

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Stringifier.h>
#include <Poco/RunnableAdapter.h>
#include <Poco/Thread.h>
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

namespace tvq {
namespace {

using test::Nesting;
using test::nestedJson;

// Compared word for word, so the 512 here has to change together with kMaxJsonDepth.
const char* const kBoundText = "JSON nested deeper than 512 levels";

TEST(OutsideJson, FloodsAreRefusedWithTheBound)
{
    for (const auto& c : test::floodCases()) {
        const std::string text = nestedJson(c.shape, c.depth);
        try {
            parseOutsideJson(text);
            ADD_FAILURE() << nestingName(c.shape) << " " << c.depth << " parsed";
        } catch (const JsonTooDeep& e) {
            EXPECT_EQ(e.message(), kBoundText);
            EXPECT_EQ(e.displayText(), std::string("JSON Exception: ") + kBoundText);
        }
    }
}

TEST(OutsideJson, ABoundIsAJsonErrorLikeAnyOther)
{
    EXPECT_THROW(parseOutsideJson(nestedJson(Nesting::Arrays, 513)), Poco::JSON::JSONException);
}

TEST(OutsideJson, TheBoundItselfParsesPrintsAndGoes)
{
    for (const Nesting shape : {Nesting::Objects, Nesting::Arrays}) {
        const std::string text = nestedJson(shape, kMaxJsonDepth);
        Poco::Dynamic::Var value;
        ASSERT_NO_THROW(value = parseOutsideJson(text)) << nestingName(shape);
        std::ostringstream out;
        // Indent 0 and step -1 print without line breaks or padding, the form the generated text
        // has, so the two can be compared directly.
        Poco::JSON::Stringifier::stringify(value, out, 0, -1);
        EXPECT_EQ(out.str(), text);
        EXPECT_THROW(parseOutsideJson(nestedJson(shape, kMaxJsonDepth + 1)), JsonTooDeep) << nestingName(shape);
    }
}

// The deepest documents taken are read, printed and freed by recursion: on a thread with a
// quarter of the usual stack, sanitizer builds included.
TEST(OutsideJson, TheDeepestDocumentsFitASmallStack)
{
    struct Work {
        bool same = false;
        void run()
        {
            same = true;
            for (const Nesting shape : {Nesting::Objects, Nesting::Arrays}) {
                const std::string text = nestedJson(shape, kMaxJsonDepth);
                std::ostringstream out;
                // The parsed value is a temporary, so it is also freed at the end of this
                // statement, on the small stack.
                Poco::JSON::Stringifier::stringify(parseOutsideJson(text), out, 0, -1);
                same = same && out.str() == text;
            }
        }
    } work;
    Poco::RunnableAdapter<Work> runnable(work, &Work::run);
    Poco::Thread thread;
    thread.setStackSize(2 * 1024 * 1024);
    thread.start(runnable);
    ASSERT_TRUE(thread.tryJoin(static_cast<long>(std::chrono::milliseconds(test::kHangDeadline).count())));
    EXPECT_TRUE(work.same);
}

TEST(OutsideJson, ClosedLevelsNoLongerCount)
{
    // One array around 100 siblings of 511 levels is 512 deep at most, though 51101 brackets are
    // opened in all. A count that did not go down on closing would refuse it.
    const std::string deep = nestedJson(Nesting::Arrays, kMaxJsonDepth - 1);
    std::string text = "[";
    for (int i = 0; i < 100; ++i)
        text += (i ? "," : "") + deep;
    text += "]";
    EXPECT_NO_THROW(parseOutsideJson(text));
}

// These texts also end too early, yet the depth is the fault that must be reported, not the
// missing end.
TEST(OutsideJson, AnUnfinishedFloodIsRefusedForItsDepth)
{
    for (const std::string open : {"[", "{\"a\":"}) {
        std::string text;
        for (int i = 0; i < 100000; ++i)
            text += open;
        EXPECT_THROW(parseOutsideJson(text), JsonTooDeep) << open;
    }
}

TEST(OutsideJson, BracketsInTextDoNotCount)
{
    // Inside a string, be it a value or a member name, brackets open no level, so the depth of
    // this text is 2.
    const std::string brackets(100000, '[');
    const auto value = parseOutsideJson("[\"" + brackets + "\",{\"" + brackets + "\":1}]");
    EXPECT_FALSE(value.isEmpty());
}

TEST(OutsideJson, ATighterLimitOfTheReaderIsReportedByTheParser)
{
    const OutsideJsonOptions options{.keepMemberOrder = true, .ownDepth = 56};
    EXPECT_NO_THROW(parseOutsideJson(nestedJson(Nesting::Arrays, 56), options));
    for (const std::size_t depth : {std::size_t(57), std::size_t(100000)}) {
        // JsonTooDeep is itself a JSONException, so it has to be caught first or the later handler
        // would take it. With ownDepth set, even 100000 levels, far beyond 512, must give the
        // parser's own message.
        try {
            parseOutsideJson(nestedJson(Nesting::Arrays, depth), options);
            ADD_FAILURE() << depth << " parsed";
        } catch (const JsonTooDeep&) {
            ADD_FAILURE() << depth << " reported by the shared bound";
        } catch (const Poco::JSON::JSONException& e) {
            EXPECT_EQ(e.displayText(), "JSON Exception: Maximum depth exceeded");
        }
    }
}

TEST(OutsideJson, MemberOrderIsKeptOnlyWhenAsked)
{
    const std::string text = R"({"b":1,"a":2})";
    const auto sorted = parseOutsideJson(text).extract<Poco::JSON::Object::Ptr>();
    const auto kept = parseOutsideJson(text, {.keepMemberOrder = true}).extract<Poco::JSON::Object::Ptr>();
    std::ostringstream sortedText, keptText;
    sorted->stringify(sortedText);
    kept->stringify(keptText);
    EXPECT_EQ(sortedText.str(), R"({"a":2,"b":1})");
    EXPECT_EQ(keptText.str(), text);
}

TEST(OutsideJson, OtherFaultsKeepTheParsersVerdict)
{
    // An empty text, a bare number, a missing end, trailing text and a comment are each refused.
    // Which exception comes is left open, as long as it is a POCO one and not JsonTooDeep.
    for (const std::string text : {"", "1", "[1,", "{\"a\":1} x", "[1] // c"}) {
        try {
            parseOutsideJson(text);
            ADD_FAILURE() << text << " parsed";
        } catch (const JsonTooDeep&) {
            ADD_FAILURE() << text << " called too deep";
        } catch (const Poco::Exception&) {
        }
    }
}

} // namespace
} // namespace tvq
