// Store variables handed to a sandbox with setVariables are read when a script first uses
// them; a script must see exactly what it sees when each one is set with setGlobal.
#include "automation/JsSandbox.h"
#include "automation/LuaSandbox.h"
#include "automation/ScriptFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>

namespace tvq {
namespace {

using test::ScriptFixture;

// Variables in list order, with counts of how they were read.
class ListVariables : public ScriptVariables {
public:
    // Order matters and a name may appear twice. "dup" is listed as "first" and later as "second",
    // and both ways of reading this list must settle on "second".
    std::vector<std::pair<std::string, std::string>> entries;
    // The counters are mutable because find and all are const. They are only ever incremented
    // here, so a test that checks them has to zero them before each run.
    mutable std::atomic<int> finds{0};
    mutable std::atomic<int> alls{0};

    // Searches from the back so that the last entry of a name wins, which is what a loop of
    // setGlobal calls in list order leaves behind. An unknown name returns false and leaves text
    // untouched.
    bool find(const std::string& name, std::string& text) const override {
        ++finds;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->first == name) {
                text = it->second;
                return true;
            }
        return false;
    }
    // Returns the whole list in order, duplicates included, so whoever consumes it has to let the
    // later entry win, as find does.
    std::vector<std::pair<std::string, std::string>> all() const override {
        ++alls;
        return entries;
    }
    // Changes the text of every entry with this name, so duplicates end up equal. A name that is
    // not in the list is not added.
    void set(const std::string& name, const std::string& text) {
        for (auto& entry : entries)
            if (entry.first == name) entry.second = text;
    }
};

struct Outcome {
    bool ok = false;
    std::string text; // the result, or the error
    // Compares both members, so when two runs fail they are equal only if their error texts match
    // too.
    bool operator==(const Outcome&) const = default;
};

// Lets gtest print an Outcome readably when an expectation fails. It has to stay in the namespace
// of Outcome to be found.
std::ostream& operator<<(std::ostream& os, const Outcome& o) { return os << (o.ok ? "ok: " : "error: ") << o.text; }

class ScriptVariablesTest : public ::testing::Test, protected ScriptFixture {
protected:
    // Each sandbox given this list is a local of a helper or a test body, so it is destroyed
    // before the list is.
    ListVariables vars;

    ScriptVariablesTest() {
        // Besides plain values to be typed, the list holds names that collide on purpose: "print"
        // with a Lua built-in, "Math", "Object", "console" and "undefined" with JavaScript
        // globals, and "value" with the global that run sets first. The two "dup" entries are kept
        // apart so that list order decides between them.
        vars.entries = {{"var1", "12"},   {"var2", "1.5"},      {"var3", "True"},    {"var4", "some text"},
                        {"var5", ""},     {"dup", "first"},     {"print", "shadow"}, {"value", "from store"},
                        {"dup", "second"}, {"tvq", "not the api"}, {"Math", "7"},      {"undefined", "9"},
                        {"console", "1"}, {"Object", "obj"}};
    }

    // Builds a new sandbox for every call, so nothing a script assigns or deletes can reach the
    // next case.
    template <class Sandbox>
    Outcome run(const std::string& code, bool lazy) {
        Sandbox sandbox(*globals, *nodes, log.logger(), test::SandboxFixture<Sandbox>::untimed());
        // Set before the variables on purpose: the entry "value" must replace 21 with "from store"
        // in both modes.
        sandbox.setGlobal("value", "21");
        if (lazy) sandbox.setVariables(vars);
        else
            for (const auto& [name, text] : vars.entries) sandbox.setGlobal(name, text);
        Outcome out;
        std::string error;
        // On success the text is the script's result. On failure the next line replaces it with
        // the error, so one field serves both comparisons.
        out.ok = sandbox.run(code, error, &out.text);
        if (!out.ok) out.text = error;
        return out;
    }

    // The same run with the variables set one by one and handed over lazily.
    template <class Sandbox>
    Outcome same(const std::string& code) {
        const Outcome eager = run<Sandbox>(code, false);
        const Outcome lazy = run<Sandbox>(code, true);
        // The eager run is the reference here. Agreement alone does not prove the value right,
        // which is why callers also check the returned outcome against a fixed text.
        EXPECT_EQ(lazy, eager) << code;
        return lazy;
    }
};

TEST_F(ScriptVariablesTest, LuaSeesWhatSettingEachVariableGives) {
    // Each pair is a script and the text of its result. Scripts return the type along with the
    // value where the conversion matters, since 12 as a number and "12" as a string would
    // otherwise read the same.
    const std::vector<std::pair<std::string, std::string>> cases = {
        // typing
        {"return math.type(var1) .. ' ' .. var1", "integer 12"},
        {"return math.type(var2) .. ' ' .. var2", "float 1.5"},
        {"return type(var3) .. ' ' .. tostring(var3)", "boolean true"},
        {"return type(var4) .. ' ' .. var4", "string some text"},
        {"return type(var5) .. '[' .. var5 .. ']'", "string[]"},
        {"return tostring(nope)", "nil"},
        {"return _G.var1 + _ENV['var1']", "24"},
        // the later of two entries wins; a variable replaces a global of the same name
        {"return dup", "second"},
        {"return print", "shadow"},
        {"return value", "from store"},
        {"return tvq", "not the api"},
        {"return math.type(Math)", "integer"},
        // assignments shadow variables for the rest of the run
        {"var1 = 'mine' return var1", "mine"},
        {"var1 = nil return tostring(var1)", "nil"},
        {"local a = var1 var1 = nil return a .. ' ' .. tostring(var1)", "12 nil"},
        {"nope = 1 nope = nil return tostring(nope)", "nil"},
        {"rawset(_G, 'var2', nil) return tostring(var2)", "nil"},
        // the raw views of the globals table
        {"return tostring(rawget(_G, 'var4'))", "some text"},
        {"return tostring(getmetatable(_G))", "nil"},
        {"local n = 0 for k in pairs(_G) do if tostring(k):sub(1, 3) == 'var' then n = n + 1 end end return n", "5"},
        {"local n, k = 0, next(_G) while k do if k:sub(1, 3) == 'var' then n = n + 1 end k = next(_G, k) end return n",
         "5"},
        {"setmetatable(_G, {__index = function(t, k) return 'mt:' .. k end}) return var4 .. ' ' .. nope",
         "some text mt:nope"},
        {"local a = var1 setmetatable(_G, nil) return tostring(var2) .. ' ' .. tostring(getmetatable(_G))", "1.5 nil"},
    };
    for (const auto& [code, expected] : cases) {
        const Outcome out = same<LuaSandbox>(code);
        EXPECT_TRUE(out.ok) << code << ": " << out.text;
        EXPECT_EQ(out.text, expected) << code;
    }
}

TEST_F(ScriptVariablesTest, JsSeesWhatSettingEachVariableGives) {
    // Adding var1 to itself gives 24 only if it arrived as a number; two strings would give
    // "1212". The global "undefined" cannot be overwritten in JavaScript, so its entry "9" has no
    // effect, yet the name is still counted once among the own keys, which makes that case 3.
    const std::vector<std::pair<std::string, std::string>> cases = {
        // typing
        {"return typeof var1 + ' ' + var1", "number 12"},
        {"return typeof var2 + ' ' + var2", "number 1.5"},
        {"return typeof var3 + ' ' + var3", "boolean true"},
        {"return typeof var4 + ' ' + var4", "string some text"},
        {"return typeof var5 + '[' + var5 + ']'", "string[]"},
        {"return typeof nope", "undefined"},
        {"try { nope; return 'found' } catch (e) { return e.name }", "ReferenceError"},
        {"return globalThis.var1 + globalThis['var1']", "24"},
        // the later of two entries wins; a variable replaces a global of the same name,
        // unless that one is read-only
        {"return dup", "second"},
        {"return value", "from store"},
        {"return tvq", "not the api"},
        {"return typeof console", "number"},
        {"return typeof Math", "number"},
        {"return typeof Object", "string"},
        {"return typeof undefined", "undefined"},
        // assignments and deletions hold for the rest of the run
        {"var1 = 'mine'; return var1", "mine"},
        {"delete globalThis.var2; return typeof var2", "undefined"},
        {"nope = 1; delete globalThis.nope; return typeof nope", "undefined"},
        // a variable is a plain own property of the global
        {"return JSON.stringify(Reflect.getOwnPropertyDescriptor(globalThis, 'var4'))",
         "{\"value\":\"some text\",\"writable\":true,\"enumerable\":true,\"configurable\":true}"},
        {"return 'var2' in globalThis && globalThis.hasOwnProperty('var3')", "true"},
        {"Reflect.defineProperty(Reflect.getPrototypeOf(globalThis), 'var4', {get() { return 'proto' }, set(v) { throw 1 }});"
         " return var4",
         "some text"},
        // enumeration sees every variable
        {"return Reflect.ownKeys(globalThis).filter(k => k.startsWith('var')).sort().join()", "var1,var2,var3,var4,var5"},
        {"var3; let n = 0; for (const k in globalThis) if (k.startsWith('var')) ++n; return n", "5"},
        {"return Reflect.ownKeys(globalThis).includes('dup')", "true"},
        {"return Reflect.ownKeys(globalThis).filter(k => k == 'Math' || k == 'undefined' || k == 'Object').length",
         "3"},
    };
    for (const auto& [code, expected] : cases) {
        const Outcome out = same<JsSandbox>(code);
        EXPECT_TRUE(out.ok) << code << ": " << out.text;
        EXPECT_EQ(out.text, expected) << code;
    }
}

TEST_F(ScriptVariablesTest, EachRunReadsTheVariablesAsTheyAreThen) {
    for (bool js : {false, true}) {
        // The script reads before it assigns, so it returns the list's text and not "changed". The
        // assignment is there to show that it does not carry over into the second run.
        const std::string code = js ? "const seen = var1; var1 = 'changed'; return seen"
                                    : "local seen = var1 var1 = 'changed' return seen";
        vars.set("var1", "first");
        const Outcome a = js ? run<JsSandbox>(code, true) : run<LuaSandbox>(code, true);
        vars.set("var1", "second");
        const Outcome b = js ? run<JsSandbox>(code, true) : run<LuaSandbox>(code, true);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(a, (Outcome{true, "first"})) << js;
        EXPECT_EQ(b, (Outcome{true, "second"})) << js;
    }
}

TEST_F(ScriptVariablesTest, ARunReadsOnlyTheVariablesItUses) {
    // Added to the 14 entries of the fixture, so looking up every name would far exceed the bound
    // of 200 checked below.
    for (int i = 0; i < 10000; ++i) vars.entries.emplace_back("many" + std::to_string(i), std::to_string(i));
    for (bool js : {false, true}) {
        // Both languages share one list, so without this reset the JavaScript pass would also
        // count the Lua lookups.
        vars.finds = 0;
        vars.alls = 0;
        const Outcome out = js ? run<JsSandbox>("return value + many42 + many43", true)
                               : run<LuaSandbox>("return value .. many42 .. many43", true);
        EXPECT_TRUE(out.ok) << out.text;
        // Joining runs left to right and starts with a string, so 42 and 43 are appended as text
        // in both languages: "from store", then "from store42", then "from store4243".
        EXPECT_EQ(out.text, js ? "from store4243" : "from store4243");
        // Fetching the full list even once would copy all the entries, so a script that only names
        // its variables must not cause it.
        EXPECT_EQ(vars.alls.load(), 0) << js;
        EXPECT_LT(vars.finds.load(), 200) << js; // the names used and the engine's own globals
    }
}

TEST_F(ScriptVariablesTest, HostGlobalsSetAfterTheVariablesWin) {
    LuaSandbox lua(*globals, *nodes, log.logger(), test::SandboxFixture<LuaSandbox>::untimed());
    // The order is the reverse of the one in run: here setGlobal comes after setVariables, and the
    // later call must win over the entry "12".
    lua.setVariables(vars);
    lua.setGlobal("var1", "host");
    JsSandbox js(*globals, *nodes, log.logger(), test::SandboxFixture<JsSandbox>::untimed());
    js.setVariables(vars);
    js.setGlobal("var1", "host");
    std::string error, result;
    EXPECT_TRUE(lua.run("return var1", error, &result)) << error;
    EXPECT_EQ(result, "host");
    EXPECT_TRUE(js.run("return var1", error, &result)) << error;
    EXPECT_EQ(result, "host");
}

TEST_F(ScriptVariablesTest, LuaVariablesThatDoNotFitInMemoryAreLeftOut) {
    // At 2 MiB this one value is twice the memory limit set below, so it can never fit, while the
    // small entries can.
    vars.entries.emplace_back("big", std::string(2 * 1024 * 1024, 'x'));
    ScriptSandbox::Limits limits = test::SandboxFixture<LuaSandbox>::untimed(); // the memory bound is the point
    limits.memoryBytes = 1024 * 1024;
    // The first script reaches "big" by name; the second walks the globals table before reading
    // it. Either way the value must be missing without failing the run, and var4 must still be
    // readable.
    for (const std::string code : {"return tostring(big) .. var4",
                                   "local n = 0 for k in pairs(_G) do n = n + 1 end return tostring(big) .. var4"}) {
        std::string error;
        Outcome eager, lazy;
        {
            // The inner scopes destroy the first sandbox before the second is created, so the two
            // never exist side by side.
            LuaSandbox sandbox(*globals, *nodes, log.logger(), limits);
            for (const auto& [name, text] : vars.entries) sandbox.setGlobal(name, text);
            eager.ok = sandbox.run(code, error, &eager.text);
        }
        {
            LuaSandbox sandbox(*globals, *nodes, log.logger(), limits);
            sandbox.setVariables(vars);
            lazy.ok = sandbox.run(code, error, &lazy.text);
        }
        // The missing variable reads as nil, so tostring gives "nil", and appending var4 yields
        // "nilsome text".
        EXPECT_EQ(eager, (Outcome{true, "nilsome text"})) << code;
        EXPECT_EQ(lazy, eager) << code << ": " << error;
    }
}

} // namespace
} // namespace tvq
