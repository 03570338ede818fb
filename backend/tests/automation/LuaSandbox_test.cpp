/*
 * Checks what a script and its host can rely on from LuaSandbox: how values turn into text and
 * back, what the tvq functions do, which errors come out, and what is withheld or bounded. Most
 * tests go through the fixture's run() for a full outcome or result() for the text alone. Tests
 * that set globals, read captured logs or need several sandboxes at once build their own, calling
 * setGlobal before run and logs after it. Effects on the host are seen through the shared
 * `globals`, `actionNode` and `log`, which outlive the single sandbox. The last tests cover
 * threads and interpreter reuse.
 */
#include "automation/LuaSandbox.h"
#include "automation/ScriptFixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <thread>
#include <vector>

namespace tvq {
namespace {

using test::RunOutcome;

class LuaSandboxTest : public ::testing::Test, protected test::SandboxFixture<LuaSandbox> {};

// Further values are dropped, and a script without a return gives "nil". Numbers keep their Lua
// subtype: 10 // 1 stays an integer and prints "10", while 3 / 1 is a float and prints "3.0". A
// __tostring metamethod is honoured.
TEST_F(LuaSandboxTest, ResultIsTheTextOfTheFirstReturnedValue) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"return 42", "42"},
        {"return 1.5", "1.5"},
        {"return true", "true"},
        {"return 10 // 1", "10"},
        {"return 3 / 1", "3.0"},
        {"return 'a', 'b'", "a"},
        {"local x = 1", "nil"},
        {"return setmetatable({}, {__tostring = function() return 'custom' end})", "custom"},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(result(code), expected) << code;
}

// The result pointer of run() is optional. Variable 1 shows that the script really ran, not just
// that run() reported success.
TEST_F(LuaSandboxTest, RunWithoutResultHolderIgnoresTheReturnedValue) {
    LuaSandbox sandbox(*globals, *nodes, log.logger(), untimed());
    std::string error;
    EXPECT_TRUE(sandbox.run("tvq.vars.set(1, 'ran') return 7", error));
    EXPECT_EQ(globals->getValue(1), "ran");
}

// The conversion is strict about spelling. "True" and "false" become booleans but "TRUE" stays
// text; a leading space is accepted before a number, a trailing one is not. Hexadecimal text
// becomes a float, 20 digits overflow a 64-bit integer and fall back to a float, and 1e999, too
// large for a double, stays text.
TEST_F(LuaSandboxTest, GlobalsAreTypedFromTheirText) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        // value text, Lua type, tostring
        {"True", "boolean", "true"},
        {"false", "boolean", "false"},
        {"TRUE", "string", "TRUE"},
        {"yes", "string", "yes"},
        {"12", "integer", "12"},
        {" 12", "integer", "12"},
        {"-7", "integer", "-7"},
        {"12 ", "string", "12 "},
        {"1e3", "float", "1000.0"},
        {"0x10", "float", "16.0"},
        {"99999999999999999999", "float", "1e+20"},
        {"1e999", "string", "1e999"},
        {"", "string", ""},
        {"abc", "string", "abc"},
    };
    for (const auto& [text, type, shown] : cases) {
        LuaSandbox sandbox(*globals, *nodes, log.logger(), untimed());
        sandbox.setGlobal("v", text);
        std::string error, out;
        // math.type gives nil for anything but a number, so type() fills in the rest; " 12" yields
        // "integer|12", "yes" yields "string|yes".
        ASSERT_TRUE(sandbox.run("return (math.type(v) or type(v)) .. '|' .. tostring(v)", error, &out)) << error;
        EXPECT_EQ(out, type + "|" + shown) << "value '" << text << "'";
    }
}

TEST_F(LuaSandboxTest, EmptyGlobalNameSetsNothing) {
    LuaSandbox sandbox(*globals, *nodes, log.logger(), untimed());
    sandbox.setGlobal("", "5");
    std::string error, out;
    // Walks all of _G, since an entry under the empty name would be easy to overlook otherwise.
    ASSERT_TRUE(sandbox.run("local n = 0 for k in pairs(_G) do if k == '' then n = n + 1 end end return n", error,
                            &out));
    EXPECT_EQ(out, "0");
}

TEST_F(LuaSandboxTest, VarsReadAndWriteTheGlobalVariables) {
    globals->setValue(7, "seven");
    globals->setName(7, "Seven");
    globals->setValue(999, "last");
    EXPECT_EQ(result("return tvq.vars.get(7)"), "seven");
    // An index may be a numeric text or a float without a fraction; both are taken as 7.
    EXPECT_EQ(result("return tvq.vars.get('7')"), "seven");
    EXPECT_EQ(result("return tvq.vars.get(7.0)"), "seven");
    EXPECT_EQ(result("return tvq.vars.name(7)"), "Seven");
    EXPECT_EQ(result("return tvq.vars.get(999)"), "last");
    // Outside the range a read gives an empty text instead of an error, just above 999 as well as
    // below zero.
    EXPECT_EQ(result("return tvq.vars.get(1000)"), "");
    EXPECT_EQ(result("return tvq.vars.get(-1)"), "");

    globals->setValue(5, "old");
    // Values without a plain text form clear the variable instead of storing something like a
    // table address.
    for (const std::string value : {"nil", "{}", "print"}) {
        // Set again for each value, so that the empty text found afterwards must come from this
        // script's write.
        globals->setValue(5, "old");
        result("tvq.vars.set(5, " + value + ")");
        EXPECT_EQ(globals->getValue(5), "") << value;
    }
    result("tvq.vars.set(5, true)");
    EXPECT_EQ(globals->getValue(5), "true");
    result("tvq.vars.set(5, 2.5)");
    EXPECT_EQ(globals->getValue(5), "2.5");
    result("tvq.vars.set(5, 3)");
    EXPECT_EQ(globals->getValue(5), "3");
    // A write past the end is dropped without an error; the last variable is read to show that it
    // was not hit instead.
    result("tvq.vars.set(1000, 1)");
    EXPECT_EQ(globals->getValue(999), "last");
}

TEST_F(LuaSandboxTest, BadVarIndexIsAnArgumentErrorUnlessCaught) {
    // A fraction, a missing argument and a text that is no number: none can be turned into an
    // index, unlike an index that is merely out of range.
    for (const std::string code : {"return tvq.vars.get(2.5)", "return tvq.vars.get()", "tvq.vars.set('x', 1)"}) {
        const RunOutcome out = run(code);
        EXPECT_FALSE(out.ok) << code;
        EXPECT_NE(out.error.find("bad argument #1"), std::string::npos) << out.error;
    }
    // pcall returns false and a message; tostring looks only at the first of them, hence "false".
    EXPECT_EQ(result("return tostring(pcall(tvq.vars.get, 2.5))"), "false");
}

TEST_F(LuaSandboxTest, PrintAndLogCallsAreCapturedAndLogged) {
    LuaSandbox sandbox(*globals, *nodes, log.logger(), untimed());
    std::string error;
    // Arguments are joined by single spaces as tostring would show them, so nil appears and 1.0
    // keeps its fraction. A call without arguments still makes an entry, with an empty message.
    ASSERT_TRUE(sandbox.run("print('a', nil, 3) tvq.log.warn('w', true) tvq.log.error() tvq.log.info(1.0)", error));
    const auto entries = sandbox.logs()->getArray("logs");
    ASSERT_EQ(entries->size(), 4u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"info", "a nil 3"}, {"warn", "w true"}, {"error", ""}, {"info", "1.0"}};
    // Entries stand in the order of the calls, with print recorded at level "info".
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries->getObject(i)->getValue<std::string>("level"), expected[i].first);
        EXPECT_EQ(entries->getObject(i)->getValue<std::string>("message"), expected[i].second);
    }
    // The same messages also reach the host's logger, prefixed with "[lua] " and at the priority
    // matching their level.
    EXPECT_EQ(log.count("[lua] a nil 3", Poco::Message::PRIO_INFORMATION), 1u);
    EXPECT_EQ(log.count("[lua] w true", Poco::Message::PRIO_WARNING), 1u);
    EXPECT_EQ(log.count("[lua] ", Poco::Message::PRIO_ERROR), 1u);
}

TEST_F(LuaSandboxTest, LongLogMessageIsCapturedWholeAndLoggedAsPreview) {
    LuaSandbox sandbox(*globals, *nodes, log.logger(), untimed());
    std::string error;
    // 5 bytes repeated 1000 times: the captured entry must hold all 5000.
    ASSERT_TRUE(sandbox.run("print(string.rep('abcde', 1000))", error));
    const auto message = sandbox.logs()->getArray("logs")->getObject(0)->getValue<std::string>("message");
    EXPECT_EQ(message.size(), 5000u);
    std::string abcde;
    // 400 times 5 bytes is the 2000-byte preview; the logger's line then names the full size in
    // place of the rest.
    for (int i = 0; i < 400; ++i) abcde += "abcde";
    EXPECT_EQ(log.count("[lua] " + abcde + "... (5000 bytes)"), 1u);
}

TEST_F(LuaSandboxTest, CapturedLogOutlivesTheSandbox) {
    // A counted pointer, so the log stays valid after the block below has destroyed the sandbox
    // that filled it.
    Poco::JSON::Object::Ptr logs;
    {
        LuaSandbox sandbox(*globals, *nodes, log.logger(), untimed());
        std::string error;
        ASSERT_TRUE(sandbox.run("print('kept')", error));
        logs = sandbox.logs();
    }
    EXPECT_EQ(logs->getArray("logs")->getObject(0)->getValue<std::string>("message"), "kept");
}

TEST_F(LuaSandboxTest, NodeSendRunsTheNodeAction) {
    // The action receives its value as text, so the number 4 arrives as "4"; in the next call the
    // missing value arrives as an empty text.
    EXPECT_EQ(result("return tvq.node.send('act', 'scene/recall', 4)"), "true");
    EXPECT_EQ(result("return tvq.node.send('act', 'mute')"), "true");
    // Taken before the sends below, so exactly the two calls above are in it.
    const auto calls = actionNode->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].path, "scene/recall");
    EXPECT_EQ(calls[0].value, "4");
    EXPECT_EQ(calls[1].value, "");

    // A target that can't take the action gives false, not an error, so a script can test the
    // return value.
    EXPECT_EQ(result("return tvq.node.send('nobody', 'x', 'y')"), "false");
    EXPECT_EQ(result("return tvq.node.send('plain', 'x', 'y')"), "false");
    // The node's answer is read as a truth value: the text "false" counts as false and 1 as true,
    // while an empty value or no answer at all counts as false.
    actionNode->answer("false");
    EXPECT_EQ(result("return tvq.node.send('act', 'x')"), "false");
    actionNode->answer(1);
    EXPECT_EQ(result("return tvq.node.send('act', 'x')"), "true");
    actionNode->answer(Poco::Dynamic::Var());
    EXPECT_EQ(result("return tvq.node.send('act', 'x')"), "false");
    actionNode->answerNothing();
    EXPECT_EQ(result("return tvq.node.send('act', 'x')"), "false");
    // An exception in the node must not travel through the interpreter; the script just sees
    // false.
    actionNode->throwOnAction();
    EXPECT_EQ(result("return tvq.node.send('act', 'x')"), "false");

    // A node id of the wrong type, by contrast, is a mistake in the script and ends it with an
    // argument error.
    const RunOutcome bad = run("tvq.node.send({}, 'x')");
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find("bad argument #1 to 'send'"), std::string::npos) << bad.error;
}

TEST_F(LuaSandboxTest, ErrorsCarryTheEngineMessage) {
    RunOutcome out = run("error('boom')");
    EXPECT_FALSE(out.ok);
    // The script's own text serves as the chunk name, followed by the line number.
    EXPECT_EQ(out.error, "[string \"error('boom')\"]:1: boom");
    out = run("error(42)");
    // Lua adds a position only to string messages, so a number comes out bare. A table or nil has
    // no message to show and gets the fixed text expected below.
    EXPECT_EQ(out.error, "42");
    out = run("error({})");
    EXPECT_EQ(out.error, "lua runtime error");
    out = run("error()");
    EXPECT_EQ(out.error, "lua runtime error");
}

// The whole text is compiled before its first statement runs, so the valid call ahead of the stray
// bracket has no effect and variable 1 stays empty.
TEST_F(LuaSandboxTest, CodeThatDoesNotCompileRunsNothing) {
    const RunOutcome out = run("tvq.vars.set(1, 'ran') )");
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.error.find("[string \"tvq.vars.set(1, 'ran') )\"]:1:"), std::string::npos) << out.error;
    EXPECT_EQ(globals->getValue(1), "");
}

TEST_F(LuaSandboxTest, OnlyTheSafeLibrariesAreThere) {
    // An undefined global reads as nil, so type() gives "nil" for each name that is withheld.
    for (const std::string name : {"io", "os", "package", "debug", "coroutine", "utf8", "require", "load",
                                   "loadfile", "dofile", "loadstring"})
        EXPECT_EQ(result("return type(" + name + ")"), "nil") << name;
    for (const std::string name : {"math", "string", "table", "tvq", "pcall", "print"})
        EXPECT_NE(result("return type(" + name + ")"), "nil") << name;
}

TEST_F(LuaSandboxTest, BytecodeIsRefused) {
    // A plain interpreter apart from the sandbox, used only to compile a valid chunk into
    // bytecode.
    lua_State* L = luaL_newstate();
    ASSERT_EQ(luaL_loadstring(L, "tvq.vars.set(2, 'bytecode ran')"), LUA_OK);
    std::string bytecode;
    // lua_dump hands over the bytecode in pieces, so the writer appends each one; returning 0
    // tells it to go on. The string then owns the bytes, and the state can be closed before they
    // are used.
    lua_dump(
        L,
        [](lua_State*, const void* p, size_t n, void* ud) {
            static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
            return 0;
        },
        &bytecode, 0);
    lua_close(L);

    const RunOutcome out = run(bytecode);
    EXPECT_FALSE(out.ok);
    // This is Lua's own refusal when a chunk may only be text. Variable 2 confirms that nothing
    // was executed.
    EXPECT_NE(out.error.find("binary chunk"), std::string::npos) << out.error;
    EXPECT_EQ(globals->getValue(2), "");
}

// A finalizer would run whenever the collector chooses, not where the script calls it, so
// setmetatable rejects __gc with an error.
TEST_F(LuaSandboxTest, FinalizersAreRefused) {
    const RunOutcome out = run("setmetatable({}, {__gc = function() while true do end end})");
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.error.find("__gc metamethods are not available"), std::string::npos) << out.error;
    // Other metatables still work: setmetatable returns its table, and the metatable can be read
    // back with its fields.
    EXPECT_EQ(result("return getmetatable(setmetatable({}, {__index = {a = 1}})).__index.a"), "1");
}

// Each of these would hold its thread for good without the time limit.
TEST_F(LuaSandboxTest, EndlessScriptsStopAtTheTimeLimit) {
    // Several of these catch errors with pcall, so stopping them takes more than one error that
    // the script could swallow. Others spin inside a callback entered from a C function such as
    // table.sort or gsub, or in a __close handler that starts only while the stopped script is
    // being unwound.
    const std::vector<std::string> endless = {
        "while true do end",
        "while true do pcall(function() while true do end end) end",
        "local function f() while true do end end while true do pcall(f) end",
        "while true do pcall(error) end",
        "table.sort({3, 2, 1}, function(a, b) while true do pcall(function() while true do end end) end end)",
        "local s = setmetatable({}, {__tostring = function() while true do end end}) return tostring(s)",
        "local t <close> = setmetatable({}, {__close = function() while true do end end}) while true do end",
        "string.gsub('abc', '.', function() while true do end end)",
    };
    ScriptSandbox::Limits limits;
    limits.time = std::chrono::milliseconds(50);
    for (const auto& code : endless) {
        const RunOutcome out = run(code, limits);
        EXPECT_FALSE(out.ok) << code;
        // The message must name the limit exactly, even where the script had its own error under
        // way.
        EXPECT_EQ(out.error, "script time limit exceeded (50 ms)") << code;
    }
    // The thread and the next interpreter must remain usable after all these forced stops.
    EXPECT_EQ(result("return 'still fine'"), "still fine");
}

TEST_F(LuaSandboxTest, DefaultTimeLimitIs200Ms) {
    const RunOutcome out = run("while true do end");
    EXPECT_EQ(out.error, "script time limit exceeded (200 ms)");
}

TEST_F(LuaSandboxTest, MemoryBombsAreRefused) {
    // Time enough that only the memory bound can end these runs.
    ScriptSandbox::Limits limits;
    limits.time = std::chrono::seconds(30);
    // One request far above the bound is refused outright, with no need to fill memory first.
    RunOutcome out = run("return #string.rep('x', 1e9)", limits);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, "not enough memory (script memory limit of 16 MiB reached)");

    // Here the memory fills gradually as the table grows, until one of the growth steps is
    // refused.
    out = run("local t = {} for i = 1, 1e9 do t[i] = i end", limits);
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.error.find("script memory limit of 16 MiB reached"), std::string::npos) << out.error;

    // The length doubles each time, so at the latest the string of 2^24 bytes, 16 MiB by itself,
    // can't be made.
    out = run("local s = 'x' while true do s = s .. s end", limits);
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.error.find("not enough memory"), std::string::npos) << out.error;

    // A refused allocation is an ordinary error: the script may catch it and go on.
    EXPECT_EQ(result("local ok = pcall(string.rep, 'x', 1e9) return tostring(ok) .. #string.rep('y', 1000)"),
              "false1000");
}

TEST_F(LuaSandboxTest, SandboxesOnSeveralThreadsShareOnlyTheApi) {
    std::vector<std::thread> threads;
    // Sized before the threads start, with one element for each, so no thread moves or touches
    // another's result.
    std::vector<std::string> results(4);
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            LuaSandbox sandbox(*globals, *nodes, log.logger(), untimed());
            sandbox.setGlobal("value", std::to_string(i));
            std::string error;
            // Thread 2, for example, writes "from 2" to variable 12 and returns 4. A sandbox
            // mixing up its `value` with a neighbour's would give a wrong number or leave a
            // variable unset.
            sandbox.run("tvq.vars.set(10 + value, 'from ' .. value) return value * 2", error, &results[i]);
        });
    for (auto& t : threads) t.join();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(results[i], std::to_string(i * 2));
        EXPECT_EQ(globals->getValue(10 + i), "from " + std::to_string(i));
    }
}

// Whatever a run changes in its interpreter is gone for the next one, whether that one
// reuses the same memory (sandboxes one after the other) or runs beside it (nested).
TEST_F(LuaSandboxTest, NothingARunLeavesBehindReachesALaterRun) {
    const struct {
        // May fail or be cut off by the time limit; its outcome does not matter, only what the
        // check sees afterwards.
        const char* change;
        const char* check; // must give "clean" in a fresh interpreter
    } cases[] = {
        {"leaked = 1", "return leaked == nil and 'clean' or 'dirty'"},
        {"_G.value = 'kept'", "return value == nil and 'clean' or 'dirty'"},
        {"string.upper = nil", "return ('a'):upper() == 'A' and 'clean' or 'dirty'"},
        {"getmetatable('').__index = {}", "return ('a'):len() == 1 and 'clean' or 'dirty'"},
        {"math.pi = 3", "return math.pi > 3.14 and 'clean' or 'dirty'"},
        {"tvq.vars = nil print = nil", "return (tvq.vars and print) and 'clean' or 'dirty'"},
        {"setmetatable(_G, {__index = function() return 'x' end})",
         "return getmetatable(_G) == nil and undefinedName == nil and 'clean' or 'dirty'"},
        {"table.insert = function() error('hijacked') end",
         "local t = {} table.insert(t, 1) return #t == 1 and 'clean' or 'dirty'"},
        {"local t = {} for i = 1, 200000 do t[i] = tostring(i) end kept = t",
         "return kept == nil and 'clean' or 'dirty'"},
        {"while true do end", "return 'clean'"}, // stopped by the time limit half-way
    };
    ScriptSandbox::Limits quick;
    quick.time = std::chrono::milliseconds(20);
    for (const auto& c : cases) {
        for (int round = 0; round < 3; ++round) {
            run(c.change, quick);
            EXPECT_EQ(result(c.check), "clean") << c.change;
        }
        // Stays alive while the check runs, so the check needs another interpreter beside it. This
        // covers the nested case, the rounds above the case of one after the other.
        LuaSandbox outer(*globals, *nodes, log.logger());
        std::string error, text;
        // A change may fail, as the endless loop does at the default limit, but then it must say
        // why.
        ASSERT_TRUE(outer.run(c.change, error) || !error.empty());
        EXPECT_EQ(result(c.check), "clean") << c.change << " (beside a live sandbox)";
    }
}

// More sandboxes alive at once than there are kept interpreters: each still gets its own.
TEST_F(LuaSandboxTest, ManySandboxesAliveAtOnce) {
    std::vector<std::unique_ptr<LuaSandbox>> alive;
    // All 80 are created and given their value before the first one runs, so each has to hold its
    // own state in the meantime.
    for (int i = 0; i < 80; ++i) {
        alive.push_back(std::make_unique<LuaSandbox>(*globals, *nodes, log.logger()));
        alive.back()->setGlobal("value", std::to_string(i));
    }
    for (int i = 0; i < 80; ++i) {
        std::string error, text;
        // In an interpreter of its own, `mine` starts as nil and ends as i. If sandboxes 3 and 4
        // shared one, the second would add to the first's total instead of returning 4.
        ASSERT_TRUE(alive[i]->run("mine = (mine or 0) + value return mine", error, &text)) << error;
        EXPECT_EQ(text, std::to_string(i));
    }
    // Gives back all 80 at once, more than are kept; the run after it must find no `mine` or
    // `value`, whichever interpreter it gets.
    alive.clear();
    EXPECT_EQ(result("return mine == nil and value == nil and 'clean' or 'dirty'"), "clean");
}

} // namespace
} // namespace tvq
