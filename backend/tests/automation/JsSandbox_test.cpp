/*
 * Runs short scripts through JsSandbox and compares what comes out: the result text, the error
 * text, the log, the variables and the calls that reach a node. Most tests go through the
 * fixture's run() and result(); those that need host globals, script variables or the captured log
 * build a JsSandbox themselves, set it up and then call run. Many tests run a second script on the
 * same thread, because the engine's state outlives a sandbox and a leftover shows only in a later
 * run. JsSandbox::betweenRuns is called here after a sandbox is gone, not while one is alive.
 */
#include "automation/JsSandbox.h"
#include "automation/SanitizerBuild.h"
#include "automation/ScriptFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace tvq {
namespace {

using test::RunOutcome;

// Protected inheritance still lets a test body pass *this to runOn as the fixture, since the
// conversion to the base is allowed inside derived classes. GoogleTest builds a new fixture object
// for each test, while the engine context belongs to the thread and carries on from one test to
// the next.
class JsSandboxTest : public ::testing::Test, protected test::SandboxFixture<JsSandbox> {};

// A run on the thread's shared global and one on a fresh global of its own.
RunOutcome runOn(test::SandboxFixture<JsSandbox>& fixture, const std::string& code, bool fresh) {
    JsSandbox sandbox(*fixture.globals, *fixture.nodes, fixture.log.logger(), fixture.untimed());
    // The kind of global is chosen before anything is set on it or run.
    if (fresh) sandbox.useFreshGlobal();
    // Given as text but read by scripts as the number 7, so `[1, 2, 3].map(x => x * value)` gives
    // 7,14,21.
    sandbox.setGlobal("value", "7");
    RunOutcome out;
    // The error and the result go into separate fields; ok tells the caller which of them to read.
    out.ok = sandbox.run(code, out.error, &out.result);
    return out;
}

// Ordinary code, including code that assigns properties its objects inherit from frozen
// built-ins, reads the same on the shared global as on a fresh one.
TEST_F(JsSandboxTest, OrdinaryCodeRunsAlikeOnSharedAndFreshGlobals) {
    // By the language's rules, assigning a property that is inherited as read-only fails: silently
    // in loose code, with a TypeError in strict code. The first case would show that at once: it
    // must make own properties and give "MyError: mname,message". The last case compares the names
    // a script can list on each kind of global.
    const char* const kCodes[] = {
        "const e = new Error(); e.name = 'MyError'; e.message = 'm'; return String(e) + Object.keys(e)",
        "const e = new TypeError('t'); e.message = 'u'; e.constructor = null; return String(e) + e.constructor",
        "class MyError extends Error { constructor(m) { super(m); this.name = 'MyError' } } return String(new MyError('x'))",
        "const o = {}; o.toString = () => 'mine'; o.valueOf = () => 5; return String(o) + (o + 1) + Object.keys(o)",
        "function P() {} P.prototype = {greet() { return 'hi' }}; P.prototype.constructor = P;"
        " return new P().constructor === P && new P().greet()",
        "const o = Object.create(null); o.toString = () => 'n'; return String(o)",
        "const f = () => 1; f.toString = () => 'f'; return String(f) + typeof Function.prototype.toString",
        "const o = {}; o.hasOwnProperty = 1; return o.hasOwnProperty + ({}).hasOwnProperty('x')",
        "const d = Object.getOwnPropertyDescriptor(Object.prototype, 'toString'); return typeof d",
        "'use strict'; const e = new RangeError(); e.name = 'R'; return String(e)",
        "return [1, 2, 3].map(x => x * value).join() + JSON.stringify({a: value}) + Math.max(value, 3)",
        "const m = new Map([[1, 'a']]); m.set(2, 'b'); return [...m.values()].join() + new Set([1, 1]).size",
        "let s = 0; for (const x of function* () { yield 1; yield 2 }()) s += x; return s",
        "return /(\\d+)-(\\d+)/.exec('10-20').slice(1).join() + 'a,b'.split(',').length",
        "return typeof eval('var local = 1; local') + (0, eval)('1 + 1')",
        "const r = Math.random(); return r >= 0 && r < 1",
        "return Object.keys(globalThis).sort().join()",
    };
    // No expected texts are written down: the fresh global's answer is the reference. The shared
    // run must succeed as well, so two runs failing alike do not pass.
    for (const char* code : kCodes) {
        const RunOutcome fresh = runOn(*this, code, true);
        const RunOutcome shared = runOn(*this, code, false);
        EXPECT_TRUE(shared.ok) << code << ": " << shared.error;
        // Whichever text each run produced is compared, so a mismatch prints the error of a failed
        // run instead of an empty result.
        EXPECT_EQ(shared.ok ? shared.result : shared.error, fresh.ok ? fresh.result : fresh.error) << code;
    }
}

// What sharing costs: built-ins are frozen and the global's bindings of them read-only, so
// changing one fails (a read-only property named in the message), and a data property
// commonly assigned through inheritance reads as an accessor.
TEST_F(JsSandboxTest, BuiltInsCannotBeChangedOnTheSharedGlobal) {
    // Loose code does not fail alike everywhere. Adding `extra` to Array.prototype or assigning
    // `Math` is dropped without a word, and the script reads the old state; assigning
    // Object.prototype.toString throws even without 'use strict'. The global object itself is not
    // frozen, so scripts can still create names on it. The last case calls the getter on an
    // unrelated object and still gets "Error".
    const std::pair<const char*, const char*> kCases[] = {
        {"try { Object.prototype.toString = () => 1 } catch (e) { return String(e) } return 'changed'",
         "TypeError: \"toString\" is read-only"},
        {"Array.prototype.extra = 1; return typeof [].extra", "undefined"},
        {"'use strict'; try { Array.prototype.extra = 1 } catch (e) { return e.constructor.name } return 'changed'",
         "TypeError"},
        {"try { Object.defineProperty(Object.prototype, 'x', {value: 1}) } catch (e) { return e.name } return 'changed'",
         "TypeError"},
        {"Math.PI2 = 1; JSON.parse = null; return typeof Math.PI2 + typeof JSON.parse", "undefinedfunction"},
        {"Math = 1; delete globalThis.JSON; return typeof Math + typeof JSON", "objectobject"},
        {"'use strict'; try { Date = null } catch (e) { return e.name } return 'changed'", "TypeError"},
        {"const d = Object.getOwnPropertyDescriptor(globalThis, 'Array'); return d.writable + ',' + d.configurable",
         "false,false"},
        {"const f = Object.freeze({}); try { f.toString = 1 } catch (e) { return String(e) } return 'changed'",
         "TypeError: can't define property \"toString\": Object is not extensible"},
        {"return [Object.isFrozen(Object.prototype), Object.isFrozen(Math), Object.isFrozen(tvq.vars),"
         " Object.isFrozen(globalThis)].join()",
         "true,true,true,false"},
        {"const d = Object.getOwnPropertyDescriptor(Error.prototype, 'name'); return typeof d.get + d.get.call({})",
         "functionError"},
    };
    for (const auto& [code, expected] : kCases) {
        // Asks for the shared global, since these outcomes differ from those on a fresh one.
        const RunOutcome out = runOn(*this, code, false);
        EXPECT_EQ(out.ok ? out.result : out.error, expected) << code;
    }
}

// The code acts as a function body: `1+1` without return gives an empty text, the same as
// returning null or undefined. Objects are converted by their own toString. A comment on the last
// line must not swallow whatever closes the code after it.
TEST_F(JsSandboxTest, ResultIsTheTextOfTheReturnedValue) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"return 1+1", "2"},
        {"1+1", ""},
        {"return null", ""},
        {"return undefined", ""},
        {"return {a:1}", "[object Object]"},
        {"return [1,2]", "1,2"},
        {"return 0.5", "0.5"},
        {"return `t${1}`", "t1"},
        {"return 10n ** 20n", "100000000000000000000"},
        {"return {toString(){return 'mine'}}", "mine"},
        {"return 'h\u00e9'", "h\u00e9"},
        {"// a comment on the last line", ""},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(result(code), expected) << code;
}

// An Error gives its text, a newline and then its stack, in which the code appears as "<rule>".
// Other thrown values give just their text.
TEST_F(JsSandboxTest, ThrownValuesBecomeTheErrorText) {
    RunOutcome out = run("throw new Error('boom')");
    EXPECT_FALSE(out.ok);
    // The message and the stack are checked apart, so the exact wording of the stack is left open.
    const auto newline = out.error.find('\n');
    ASSERT_NE(newline, std::string::npos) << out.error;
    EXPECT_EQ(out.error.substr(0, newline), "Error: boom");
    EXPECT_NE(out.error.find("<rule>", newline), std::string::npos) << out.error;

    out = run("throw 'x'");
    EXPECT_EQ(out.error, "x");
    // A thrown value whose text would be empty gets a fixed text instead, so that a failed run
    // still has something to report. The empty string below takes the same path.
    out = run("throw undefined");
    EXPECT_EQ(out.error, "js runtime error");
    out = run("throw ''");
    EXPECT_EQ(out.error, "js runtime error");
    out = run("return (");
    EXPECT_FALSE(out.ok);
    // rfind with position 0 tests for a prefix; the rest of the message is the engine's own
    // wording.
    EXPECT_EQ(out.error.rfind("SyntaxError", 0), 0u) << out.error;
    out = run("nothing.here");
    EXPECT_EQ(out.error.rfind("ReferenceError: nothing is not defined", 0), 0u) << out.error;
}

// Lines are counted in the script's own text from 1, for errors found while compiling as well as
// while running. Anything placed before the code on its way to the engine must not shift them: an
// error on the second line has to read "<rule>:2:".
TEST_F(JsSandboxTest, ErrorsNameTheLineOfTheCode) {
    const struct {
        const char* code;
        const char* where; // in the error text
    } cases[] = {
        {"throw new Error('boom')", "<rule>:1:"},
        {"let a = 1;\nthrow new Error('boom')", "<rule>:2:"},
        {"nothing.here", "<rule>:1:"},
        {"let a = 1;\n\nreturn a.b.c", "<rule>:3:"},
        {"return (", "<rule>:1:"},
        {"let a = 1;\nreturn (", "<rule>:2:"},
    };
    // Looks for the place anywhere in the error, since its position in the text depends on the
    // message before it.
    for (const auto& c : cases) {
        const RunOutcome out = run(c.code);
        EXPECT_FALSE(out.ok) << c.code;
        EXPECT_NE(out.error.find(c.where), std::string::npos) << c.code << " -> " << out.error;
    }
    // A thrown object of the script's own is not given a place.
    EXPECT_EQ(run("throw {lineNumber: 5, columnNumber: 1, toString() { return 'mine' }}").error, "mine");
}

// An object of the script's own with an empty stack is placed by its own line and column
// numbers, whatever they hold: kept within the code's lines and length, never converted
// from a value no integer holds.
TEST_F(JsSandboxTest, OwnPlaceNumbersGiveASaneLine) {
    const struct {
        const char* place;
        const char* where;
    } cases[] = {
        {"lineNumber: 1, columnNumber: 3", "@<rule>:1:3"},
        {"lineNumber: 2.9, columnNumber: 4.5", "@<rule>:2:4"},
        {"lineNumber: NaN, columnNumber: NaN", "@<rule>:1:0"},
        {"lineNumber: Infinity, columnNumber: Infinity", "@<rule>:2:"},
        {"lineNumber: -Infinity, columnNumber: -Infinity", "@<rule>:1:0"},
        {"lineNumber: 1e300, columnNumber: 1e300", "@<rule>:2:"},
        {"lineNumber: -1e300, columnNumber: -5", "@<rule>:1:0"},
        {"lineNumber: 2 ** 64, columnNumber: 2 ** 63", "@<rule>:2:"},
        {"lineNumber: -0, columnNumber: Number.MIN_VALUE", "@<rule>:1:0"},
    };
    for (const auto& c : cases) {
        // The empty stack is what makes the object's own numbers count. Its toString supplies the
        // first line of the error, "mine".
        const std::string code = std::string("let a = 1;\nthrow {stack: '', ") + c.place + ", toString() { return 'mine' }}";
        const RunOutcome out = run(code);
        EXPECT_FALSE(out.ok) << c.place;
        EXPECT_EQ(out.error.rfind(std::string("mine\n") + c.where, 0), 0u) << c.place << " -> " << out.error;
    }
    // A huge column is kept within the code's length.
    const std::string code = "throw {stack: '', lineNumber: 1, columnNumber: 1e300}";
    const std::string error = run(code).error;
    // Cuts the error at the first newline after the '@', keeping the message line and the first
    // place line. Without such a newline the whole text is kept.
    const std::string place = error.substr(0, error.find('\n', error.find('@')));
    // The column is capped at exactly the length of the code. The text is plain ASCII, so its size
    // in bytes is also its length in characters. The object has no toString of its own, hence
    // "[object Object]".
    EXPECT_EQ(place, "[object Object]\n@<rule>:1:" + std::to_string(code.size())) << error;
}

// Each expected text is the type, the value as text and whether it is an integer. 2147483648 is
// one more than a signed 32-bit integer holds and must not wrap to a negative number.
TEST_F(JsSandboxTest, GlobalsAreTypedFromTheirText) {
    const std::vector<std::tuple<std::string, std::string>> cases = {
        {"2147483648", "number|2147483648|true"},
        {"-5", "number|-5|true"},
        {"False", "boolean|false|false"},
        {"true", "boolean|true|false"},
        {"TRUE", "string|TRUE|false"},
        {"1e3", "number|1000|true"},
        {"0x10", "number|16|true"},
        {"1.25", "number|1.25|false"},
        {"12 ", "string|12 |false"},
        {"", "string||false"},
    };
    // The conversion is strict about form: "False" becomes a boolean but "TRUE" stays a string,
    // and one trailing space keeps "12 " a string. An empty text stays an empty string and does
    // not become 0.
    for (const auto& [text, expected] : cases) {
        JsSandbox sandbox(*globals, *nodes, log.logger(), untimed());
        sandbox.setGlobal("v", text);
        std::string error, out;
        ASSERT_TRUE(sandbox.run("return typeof v + '|' + v + '|' + Number.isInteger(v)", error, &out)) << error;
        EXPECT_EQ(out, expected) << "value '" << text << "'";
    }
}

// Arguments are joined with single spaces, and null and undefined count as empty texts: 'a', null,
// undefined, 3 gives "a", three spaces and "3".
TEST_F(JsSandboxTest, ConsoleAndLogCallsAreWrittenAndCaptured) {
    JsSandbox sandbox(*globals, *nodes, log.logger(), untimed());
    std::string error;
    ASSERT_TRUE(sandbox.run("console.log('a', null, undefined, 3); console.warn({}); tvq.log.error([1,2]);"
                            "tvq.log.info(); console.error('e')",
                            error))
        << error;
    // Each line goes to the logger with a "[js] " prefix and the priority of the function called:
    // log and info as information, warn as warning, error as error.
    EXPECT_EQ(log.count("[js] a   3", Poco::Message::PRIO_INFORMATION), 1u);
    EXPECT_EQ(log.count("[js] [object Object]", Poco::Message::PRIO_WARNING), 1u);
    EXPECT_EQ(log.count("[js] 1,2", Poco::Message::PRIO_ERROR), 1u);
    EXPECT_EQ(log.count("[js] e", Poco::Message::PRIO_ERROR), 1u);
    // The sandbox keeps its own list besides the logger, in call order and without the prefix. The
    // fourth call, tvq.log.info() with no arguments, still makes an entry, with an empty message.
    const auto entries = sandbox.logs()->getArray("logs");
    ASSERT_EQ(entries->size(), 5u);
    EXPECT_EQ(entries->getObject(0)->getValue<std::string>("message"), "a   3");
    EXPECT_EQ(entries->getObject(1)->getValue<std::string>("level"), "warn");
    EXPECT_EQ(entries->getObject(3)->getValue<std::string>("message"), "");
}

// The lengths are joined into one text in the order of the list: 1 for each of the log functions,
// 3 for send, 1 for get, 2 for set, 1 for name.
TEST_F(JsSandboxTest, ApiFunctionsHaveTheirLengths) {
    EXPECT_EQ(result("return [tvq.log.info, tvq.log.warn, tvq.log.error, tvq.node.send, tvq.vars.get,"
                     " tvq.vars.set, tvq.vars.name, console.log, console.warn, console.error]"
                     ".map(f => f.length).join('')"),
              "1113121111");
    EXPECT_EQ(result("return typeof print"), "undefined");
}

// The index follows the language's 32-bit integer conversion: 'abc', undefined and null become 0,
// 2.9 becomes 2, and 4294967297, which is 2^32 + 1, wraps to 1. Leaving the argument out is not
// the same as passing undefined: it gives an empty text instead of slot 0.
TEST_F(JsSandboxTest, VarIndexesAreConvertedToInt32) {
    // A different text in each slot shows which index the conversion arrived at.
    for (std::size_t i = 0; i < 3; ++i) globals->setValue(i, "slot" + std::to_string(i));
    globals->setName(2, "Two");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"tvq.vars.get('abc')", "slot0"}, {"tvq.vars.get(undefined)", "slot0"}, {"tvq.vars.get(null)", "slot0"},
        {"tvq.vars.get(2.9)", "slot2"},   {"tvq.vars.get()", ""},               {"tvq.vars.get(-1)", ""},
        {"tvq.vars.get(1000)", ""},       {"tvq.vars.get(4294967297)", "slot1"}, {"tvq.vars.name(2)", "Two"},
        {"typeof tvq.vars.get(1000)", "string"},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(result("return " + code), expected) << code;
}

// What counts is the number of arguments, not their values: with one argument the old value stays,
// while an explicit undefined clears it.
TEST_F(JsSandboxTest, VarsSetNeedsTwoArguments) {
    globals->setValue(3, "old");
    result("tvq.vars.set(3)");
    EXPECT_EQ(globals->getValue(3), "old");
    result("tvq.vars.set(3, undefined)");
    EXPECT_EQ(globals->getValue(3), "");
    result("tvq.vars.set(3, {a: 1})");
    // Values are stored as their text, so an object does not survive as an object.
    EXPECT_EQ(globals->getValue(3), "[object Object]");
    result("tvq.vars.set(3, false)");
    EXPECT_EQ(globals->getValue(3), "false");
    EXPECT_EQ(result("return typeof tvq.vars.set(4, 1)"), "undefined");
}

// send returns true only when the node was reached and gave an answer; every other case here
// returns false without throwing.
TEST_F(JsSandboxTest, NodeSendNeedsThreeArguments) {
    EXPECT_EQ(result("return tvq.node.send('act', 'mute')"), "false");
    // With an argument missing, the call is turned down before it reaches the node.
    EXPECT_TRUE(actionNode->calls().empty());
    EXPECT_EQ(result("return tvq.node.send('act', 'fader', 0.5)"), "true");
    EXPECT_EQ(result("return tvq.node.send('act', 'fader', null)"), "true");
    EXPECT_EQ(result("return tvq.node.send('nobody', 'x', 'y')"), "false");
    EXPECT_EQ(result("return tvq.node.send('plain', 'x', 'y')"), "false");
    // From here on the node answers with an empty Var. The next call still reaches it and is
    // recorded, but the script gets false.
    actionNode->answer(Poco::Dynamic::Var());
    EXPECT_EQ(result("return tvq.node.send('act', 'x', 'y')"), "false");
    const auto calls = actionNode->calls();
    // Three calls: the two to 'fader' and the one with the empty answer. The calls naming 'nobody'
    // and 'plain' leave no trace on this node.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].path, "fader");
    EXPECT_EQ(calls[0].value, "0.5");
    // A null value arrives at the node as an empty text.
    EXPECT_EQ(calls[1].value, "");
}

TEST_F(JsSandboxTest, ScriptsReachNothingButTheApi) {
    for (const std::string name : {"require", "process", "fetch", "XMLHttpRequest", "WebAssembly", "load", "read",
                                   "readline", "os", "snarf", "quit", "importScripts", "Deno", "Worker"})
        EXPECT_EQ(result("return typeof " + name), "undefined") << name;
    // No module loader: a dynamic import never settles into a module.
    EXPECT_EQ(result("let got = 'none'; import('fs').then(m => got = 'module', e => got = 'error'); return got"), "none");
    // The language's own built-ins are still there, so the undefined names above are not the sign
    // of an empty global.
    EXPECT_EQ(result("return typeof JSON.parse + typeof Math.max + typeof Uint8Array"), "functionfunctionfunction");
}

// Four ways to leave something behind are tried: a property of the global, additions to two
// built-in prototypes and a var. It makes no difference to the next run whether such a write took
// effect or was dropped.
TEST_F(JsSandboxTest, EachRunHasAFreshGlobal) {
    result("globalThis.leak = 1; Array.prototype.extra = 2; Object.prototype.polluted = 3; var x = 4");
    EXPECT_EQ(result("return [typeof leak, typeof [].extra, typeof ({}).polluted, typeof x].join()"),
              "undefined,undefined,undefined,undefined");
}

TEST_F(JsSandboxTest, AGlobalMadeAheadBetweenRunsIsFreshToo) {
    result("globalThis.leak = 1; Array.prototype.extra = 2; Object.prototype.polluted = 3; Function.prototype.f = 4");
    // Work done ahead for the next run must not carry over what the run before it wrote.
    JsSandbox::betweenRuns();
    EXPECT_EQ(result("return [typeof leak, typeof [].extra, typeof ({}).polluted, typeof (() => 0).f].join()"),
              "undefined,undefined,undefined,undefined");
    JsSandbox::betweenRuns();
    JsSandbox::betweenRuns(); // twice in a row: still one fresh global for the next run
    EXPECT_EQ(result("return typeof leak"), "undefined");
}

// Globals, variables and names a script creates never reach the next run.
TEST_F(JsSandboxTest, NothingARunLeavesIsSeenByTheNext) {
    // A source with a single variable. find leaves out untouched for an unknown name, and all()
    // lists the same name and text, so either way of asking agrees.
    struct Vars : ScriptVariables {
        std::string text;
        bool find(const std::string& name, std::string& out) const override {
            if (name != "var00001") return false;
            out = text;
            return true;
        }
        std::vector<std::pair<std::string, std::string>> all() const override { return {{"var00001", text}}; }
    };
    // One complete cycle as a host would do it: set up, run, drop the sandbox, then betweenRuns.
    // The variables are declared outside the inner block so that they outlive the sandbox that
    // refers to them.
    auto once = [&](const std::string& code, const std::string& value, const std::string& variable) {
        Vars vars;
        vars.text = variable;
        std::string error, text;
        {
            JsSandbox sandbox(*globals, *nodes, log.logger(), untimed());
            sandbox.setGlobal("value", value);
            sandbox.setVariables(vars);
            EXPECT_TRUE(sandbox.run(code, error, &text)) << error;
        }
        // Called after the inner block has destroyed the sandbox, so that the run's global is no
        // longer held.
        JsSandbox::betweenRuns();
        return text;
    };
    // An assignment without a declaration creates a property of the global. If the global leaked,
    // the second run of this same text would return 2.
    const std::string counter = "count = (typeof count == 'undefined' ? 0 : count) + 1; return count";
    EXPECT_EQ(once(counter, "1", "a"), "1");
    EXPECT_EQ(once(counter, "1", "a"), "1");
    EXPECT_EQ(once("return value + var00001", "1", "a"), "1a");
    // The same text with other values: compiled code or a global kept from the run before must not
    // bring back "1a".
    EXPECT_EQ(once("return value + var00001", "2", "b"), "2b");
    EXPECT_EQ(once("return typeof var00001 + typeof value", "3", "c"), "stringnumber");
    // The script overwrites its own inputs; the next run must still see the ones it was given, 5
    // and "e".
    EXPECT_EQ(once("value = 'changed'; var00001 = 'changed'; return 1", "4", "d"), "1");
    EXPECT_EQ(once("return value + var00001", "5", "e"), "5e");
    EXPECT_EQ(once("return typeof count", "6", "f"), "undefined");
}

// The API objects are made when first named; scripts must not tell.
TEST_F(JsSandboxTest, ApiObjectsBehaveAsIfAlwaysThere) {
    // Looking for the names without using them must find them too: by listing keys, with `in`,
    // with hasOwnProperty and through a property descriptor. Deleting or replacing one must also
    // stick, so a later use in the same run does not bring the API object back.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"return Object.keys(globalThis).filter(k => k == 'tvq' || k == 'console').sort().join()", "console,tvq"},
        {"return 'tvq' in globalThis && globalThis.hasOwnProperty('console')", "true"},
        {"return typeof console.log + typeof tvq.vars.get", "functionfunction"},
        {"delete tvq; return typeof tvq", "undefined"},
        {"delete globalThis.console; return 'console' in globalThis", "false"},
        {"tvq = 5; return tvq", "5"},
        {"return JSON.stringify(Object.getOwnPropertyDescriptor(globalThis, 'tvq').enumerable)", "true"},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(result(code), expected) << code;
}

// The two texts differ by one trailing space and take turns, so each is run again after the other.
// The value changes every round, giving 0, 10 and 20: reused code has to read the global of its
// current run.
TEST_F(JsSandboxTest, CompiledCodeIsReusedOnlyForTheSameText) {
    for (int i = 0; i < 3; ++i)
        for (const std::string code : {"return value * 10", "return value * 10 "}) {
            JsSandbox sandbox(*globals, *nodes, log.logger(), untimed());
            sandbox.setGlobal("value", std::to_string(i));
            std::string error, text;
            ASSERT_TRUE(sandbox.run(code, error, &text)) << error;
            EXPECT_EQ(text, std::to_string(i * 10));
        }
    for (int i = 0; i < 2; ++i) { // a syntax error is reported every time, not remembered as a script
        const RunOutcome out = run("return (", untimed());
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error.rfind("SyntaxError", 0), 0u) << out.error;
    }
    for (int i = 0; i < 600; ++i) // more texts than the cache keeps
        ASSERT_EQ(result("return " + std::to_string(i)), std::to_string(i));
    // The first of the 600 texts again: the answer must be right whether its compiled code was
    // kept or has to be made anew.
    EXPECT_EQ(result("return 0"), "0");
}

// Each run leaves little behind, so the loop fails only if what runs leave adds up. The assertion
// stops at the first failure and names the run, which shows how far the thread got.
TEST_F(JsSandboxTest, ManyRunsOnOneThreadDoNotFillTheHeap) {
    const ScriptSandbox::Limits limits = untimed(); // the memory bound is the point
    for (int i = 0; i < 1500; ++i) {
        const RunOutcome out = run("return \"x\".repeat(100)", limits);
        ASSERT_TRUE(out.ok) << "run " << i << ": " << out.error;
    }
}

TEST_F(JsSandboxTest, PromiseReactionsNeverRun) {
    // The returned promise is converted to text like any other object; the run does not wait for
    // it to settle.
    EXPECT_EQ(result("Promise.resolve(1).then(() => tvq.vars.set(9, 'late')); return Promise.resolve(2)"),
              "[object Promise]");
    // A second run gives a reaction left pending by the first one a chance to show up late, before
    // variable 9 is checked.
    EXPECT_EQ(result("return 1"), "1");
    EXPECT_EQ(globals->getValue(9), "");
}

TEST_F(JsSandboxTest, EndlessScriptsStopAtTheTimeLimit) {
    ScriptSandbox::Limits limits;
    limits.time = std::chrono::milliseconds(50);
    // The limit has to hold wherever script code can run, not just in the main body: while a
    // thrown value or its stack is read for the error text, while the result is turned into text,
    // inside the regular expression engine and inside an API call that converts its argument. The
    // try cases make sure that neither catch nor finally with continue can keep a stopped script
    // going.
    const std::vector<std::string> endless = {
        "while(true){}",
        "for(;;){ try { while(true){} } catch(e) {} }",
        "for(;;){ try { while(true){} } finally { continue } }",
        "throw {toString(){ for(;;){} }}",
        "throw {get stack(){ for(;;){} }, toString(){ return 'x' }}",
        "return {toString(){ for(;;){} }}",
        "/(a+)+$/.test('a'.repeat(40) + 'b')",
        "tvq.log.info({toString(){ for(;;){} }})",
    };
    for (const auto& code : endless) {
        const RunOutcome out = run(code, limits);
        EXPECT_FALSE(out.ok) << code;
        // The whole text is compared: an error thrown by the script must not take the place of the
        // limit's text, and the number in it is the limit this run was given.
        EXPECT_EQ(out.error, "script time limit exceeded (50 ms)") << code;
    }
    // Without explicit limits run() uses the fixture's own, which allow 200 ms.
    const RunOutcome out = run("while(true){}");
    EXPECT_EQ(out.error, "script time limit exceeded (200 ms)");
    EXPECT_EQ(result("return 'still fine'"), "still fine");
}

// Memory is taken in different ways: typed array blocks, one single huge buffer, many small
// objects, a doubling string and large plain arrays. The doubling string can reach the engine's
// longest string first, hence the "allocation size overflow" text among the accepted errors.
TEST_F(JsSandboxTest, MemoryBombsAreRefused) {
    const std::vector<std::string> bombs = {
        "const a = []; for(;;) a.push(new Uint8Array(1 << 20).fill(1))",
        "const b = new ArrayBuffer(1 << 30); new Uint8Array(b).fill(1)",
        "const a = []; for(;;) a.push({n: a.length, s: 'x' + a.length, t: [a.length]})",
        "let s = 'x'; for(;;) s = s + s",
        "const a = []; for(;;) a.push(new Array(100000).fill(1.5))",
    };
    for (const auto& code : bombs) {
        const RunOutcome out = run(code);
        EXPECT_FALSE(out.ok) << code;
        // Whichever bound comes first; small objects may fill the GC heap slower than 200 ms.
        EXPECT_TRUE(out.error.find("memory") != std::string::npos || out.error.find("too long") != std::string::npos ||
                    out.error.find("allocation size overflow") != std::string::npos ||
                    out.error.find("time limit") != std::string::npos)
            << code << ": " << out.error;
        // Run after every bomb and not once at the end, so a failure names the bomb that left the
        // thread unusable.
        EXPECT_EQ(result("return [1,2,3].map(x => x * 2).join()"), "2,4,6") << "after " << code;
    }
}

TEST_F(JsSandboxTest, DeepRecursionFailsWithTheStackError) {
    // Reaching the stack bound takes a while on a busy machine or a sanitizer build: the time
    // limit must not come first.
    const RunOutcome out = run("function f(n){ return f(n + 1) + 1 } return f(0)", untimed());
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.error.find("too much recursion"), std::string::npos) << out.error;
    // The stack must be fully unwound and the error cleared, or this next run on the same thread
    // would fail.
    EXPECT_EQ(result("return 3"), "3");
}

// Each thread writes only its own element of results and its own variable slot, so the results
// need no lock. The variable store itself is used by all four threads at once.
TEST_F(JsSandboxTest, SandboxesOnSeveralThreadsEachGetTheirOwnContext) {
    std::vector<std::thread> threads;
    std::vector<std::string> results(4);
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            // The later rounds run on a thread that has already been used, so reuse is covered as
            // well as the first start.
            for (int round = 0; round < 3; ++round) {
                JsSandbox sandbox(*globals, *nodes, log.logger(), untimed());
                sandbox.setGlobal("value", std::to_string(i));
                std::string error;
                // value is a number here, so 20 + value is a sum: thread 1 writes slot 21, not
                // "201".
                if (!sandbox.run("tvq.vars.set(20 + value, 'from ' + value); return value * 2", error, &results[i]))
                    results[i] = "error: " + error;
            }
        });
    // The results and slots are read after every thread has ended.
    for (auto& t : threads) t.join();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(results[i], std::to_string(i * 2));
        EXPECT_EQ(globals->getValue(20 + i), "from " + std::to_string(i));
    }
}


// A variable or host global named like a built-in replaces it, as on a fresh global: such a
// run goes apart, and the shared global stays as it was for the runs after it.
TEST_F(JsSandboxTest, AVariableNamedLikeABuiltInReplacesItAsOnAFreshGlobal) {
    // Offers one name that collides with a built-in and one that does not. "5" becomes the number
    // 5, so typeof tells the variable from the built-in Math object.
    struct Vars : ScriptVariables {
        bool find(const std::string& name, std::string& out) const override {
            if (name != "Math" && name != "var00001") return false;
            out = name == "Math" ? "5" : "v";
            return true;
        }
        std::vector<std::pair<std::string, std::string>> all() const override {
            return {{"Math", "5"}, {"var00001", "v"}};
        }
    };
    const std::string code = "return typeof Math + Math + var00001";
    std::string shared, fresh, error;
    // The same code runs first in the ordinary way and then on a fresh global asked for
    // explicitly; both must give "number5v".
    for (bool apart : {false, true}) {
        Vars vars;
        JsSandbox sandbox(*globals, *nodes, log.logger(), untimed());
        if (apart) sandbox.useFreshGlobal();
        sandbox.setVariables(vars);
        ASSERT_TRUE(sandbox.run(code, error, apart ? &fresh : &shared)) << error;
    }
    EXPECT_EQ(shared, "number5v");
    EXPECT_EQ(shared, fresh);
    {
        JsSandbox sandbox(*globals, *nodes, log.logger(), untimed());
        // A host global takes the other route into the sandbox and must win over the built-in in
        // the same way.
        sandbox.setGlobal("JSON", "host");
        ASSERT_TRUE(sandbox.run("return JSON", error, &shared)) << error;
        EXPECT_EQ(shared, "host");
    }
    // The count is taken after the runs that replaced Math and JSON. If one of them had cost the
    // thread its shared global, the plain run below would have to make another and the count would
    // rise.
    const uint64_t made = JsSandbox::sharedGlobalsMade();
    EXPECT_EQ(runOn(*this, "return typeof Math.max + typeof JSON.parse", false).result, "functionfunction");
    EXPECT_EQ(JsSandbox::sharedGlobalsMade(), made) << "the shared global was not spoiled";
}

} // namespace
} // namespace tvq
