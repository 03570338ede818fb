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

std::string repeated(const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Chunks made to break the parser: nesting far past its depth, more locals and upvalues than
// a function may have, a text past the memory bound. Each is refused with the engine's own
// message; none ends the process or runs.
TEST_F(LuaCodeCheckTest, PathologicalChunksAreRefusedNotFatal) {
    // 150 locals in each of two nested functions, all used by a third inside them: more
    // upvalues than one function may have.
    std::string upvalues, sum = "0";
    for (int level = 0; level < 2; ++level) {
        upvalues += "return function()\n";
        for (int i = 0; i < 150; ++i) {
            const std::string name = "u" + std::to_string(level) + "_" + std::to_string(i);
            upvalues += "local " + name + " = " + std::to_string(i) + "\n";
            sum += " + " + name;
        }
    }
    upvalues += "return function() return " + sum + " end end end";
    struct Case {
        const char* what;
        std::string code;
        const char* message; // part of the refusal
    } cases[] = {
        {"parentheses", "return " + repeated("(", 100000) + "1" + repeated(")", 100000), "overflow"},
        {"blocks", repeated("do ", 100000) + repeated("end ", 100000), "overflow"},
        {"table constructors", "return " + repeated("{", 100000) + repeated("}", 100000), "overflow"},
        {"unary operators", "return " + repeated("not ", 100000) + "1", "overflow"},
        {"right-associative operators", "return 1" + repeated(" .. 1", 100000), "overflow"},
        {"functions in functions", repeated("function f() ", 100000) + repeated("end ", 100000), "overflow"},
        {"locals", "local " + [] {
             std::string names = "a0";
             for (int i = 1; i < 300; ++i) names += ", a" + std::to_string(i);
             return names;
         }(), "too many local variables"},
        {"upvalues", upvalues, "too many upvalues"},
        {"a long string past the memory bound", "return '" + std::string(20u << 20, 'x') + "'", "not enough memory"},
    };
    for (const auto& c : cases) {
        const auto problem = luaCodeProblem(*globals, *nodes, log.logger(), c.code);
        ASSERT_TRUE(problem) << c.what;
        EXPECT_NE(problem->message.find(c.message), std::string::npos) << c.what << ": " << problem->text();
    }
    // The thread and the pool go on compiling ordinary code.
    EXPECT_FALSE(luaCodeProblem(*globals, *nodes, log.logger(), "return 1"));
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
