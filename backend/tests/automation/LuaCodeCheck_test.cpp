// Lua code is compiled before it is saved, never run.
#include "automation/LuaCodeCheck.h"
#include "automation/ScriptFixture.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

class LuaCodeCheckTest : public ::testing::Test, protected test::ScriptFixture {};

TEST_F(LuaCodeCheckTest, CompilesWithoutRunning) {
    struct Case {
        const char* code;
        int line;            // 0: compiles
        const char* message; // part of the message
    } cases[] = {
        {"return value * 2", 0, ""},
        {"", 0, ""},
        {"while true do end", 0, ""},                     // would never end if run
        {"tvq.vars.set(1, 'ran') error('ran')", 0, ""},  // would write and fail if run
        {"x = = 1", 1, "unexpected symbol near '='"},
        {"local a = 1\nlocal b = 2\nif a then", 3, "'end' expected"},
        {"local a = 1\nreturn a +", 2, "unexpected symbol near <eof>"},
    };
    for (const auto& c : cases) {
        const auto problem = luaCodeProblem(*globals, *nodes, log.logger(), c.code);
        if (c.line == 0) {
            EXPECT_FALSE(problem) << c.code << ": " << problem->text();
            continue;
        }
        ASSERT_TRUE(problem) << c.code;
        EXPECT_EQ(problem->line, c.line) << c.code << ": " << problem->text();
        EXPECT_NE(problem->message.find(c.message), std::string::npos) << c.code << ": " << problem->message;
        EXPECT_EQ(problem->text().rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << problem->text();
    }
    EXPECT_EQ(globals->getValue(1), "");
}

TEST_F(LuaCodeCheckTest, BytecodeIsRefused) {
    const auto problem = luaCodeProblem(*globals, *nodes, log.logger(), "\x1bLua");
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->line, 0);
    EXPECT_NE(problem->text().find("binary chunk"), std::string::npos) << problem->text();
}

TEST(LuaCodeProblemText, MessageWithoutALineStaysWhole) {
    const auto problem = luaCodeProblemFromMessage("not enough memory");
    EXPECT_EQ(problem.line, 0);
    EXPECT_EQ(problem.text(), "not enough memory");
    EXPECT_EQ(luaCodeProblemFromMessage("rule:12: oops").text(), "line 12: oops");
    EXPECT_EQ(luaCodeProblemFromMessage("rule:x: oops").line, 0);
}

}  // namespace
}  // namespace tvq
