// Lua code holding a zero byte: the check before saving and the run read the same bytes, all
// of them, so code that passed the check is the code that runs.
#include "automation/LuaCodeCheck.h"
#include "automation/LuaSandbox.h"
#include "automation/ScriptFixture.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

class LuaZeroByteTest : public ::testing::Test, protected test::ScriptFixture {};

TEST_F(LuaZeroByteTest, CheckedAndRunCodeAreTheSameBytes) {
    using namespace std::string_literals;
    const struct {
        std::string code;
        bool compiles;
        std::string outcome; // the run's result, or a part of the compiler's message
    } cases[] = {
        {"return #'a\0b'"s, true, "3"}, // a zero byte inside a text is a character
        {"return 'x' .. 'a\0b'"s, true, "xa\0b"s},
        {"return 1\0tvq.vars.set(1, 'hidden')"s, false, "<eof> expected"}, // nothing after it is skipped
        {"return 1\0"s, false, "<eof> expected"},
        {"\0return 1"s, false, "unexpected symbol"},
    };
    for (const auto& c : cases) {
        const auto problem = luaCodeProblem(*globals, *nodes, log.logger(), c.code);
        EXPECT_EQ(!problem, c.compiles) << c.code.size();
        LuaSandbox sandbox(*globals, *nodes, log.logger());
        std::string error, result;
        EXPECT_EQ(sandbox.run(c.code, error, &result), c.compiles) << c.code.size() << ": " << error;
        if (c.compiles) EXPECT_EQ(result, c.outcome);
        else EXPECT_NE(error.find(c.outcome), std::string::npos) << error;
        if (problem) EXPECT_NE(problem->message.find(c.outcome), std::string::npos) << problem->message;
    }
    EXPECT_EQ(globals->getValue(1), "");
}

}  // namespace
}  // namespace tvq
