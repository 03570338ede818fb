// Hostile runs against the global that runs on one thread share: each case runs a script
// with a secret as "value", then a probe with another value; the probe must read the same
// as it did before the script ran.
#include "automation/JsSandbox.h"
#include "automation/ScriptFixture.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

using test::RunOutcome;

// Each call to observe builds its own sandbox on the test's thread, so the only way for one run to
// affect another is through what the thread keeps between them. The globals, nodes and log come
// from the fixture and last for one test.
class JsSharedAttackTest : public ::testing::Test, protected test::SandboxFixture<JsSandbox> {
protected:
    // Turns a run into one string, whether it succeeds or fails, so that two runs can be compared
    // with a plain equality check. The default value is "public", which keeps the word "secret"
    // out of a probe's own input: if a probe returns it, an earlier run left it there.
    std::string observe(const std::string& code, const std::string& value = "public") {
        RunOutcome out;
        {
            // The inner block ends the sandbox's life before betweenRuns is called below; out is
            // declared outside it because the result is still needed afterwards.
            ScriptSandbox::Limits limits;
            // Some scripts have no end of their own, such as the loop that keeps adding globals,
            // so a limit has to stop them. Only the time limit is set here; the other limits keep
            // their defaults.
            limits.time = std::chrono::seconds(10);
            JsSandbox sandbox(*globals, *nodes, log.logger(), limits);
            sandbox.setGlobal("value", value);
            out.ok = sandbox.run(code, out.error, &out.result);
        }
        // Called after failed runs as well as successful ones, since a script that throws halfway
        // may have changed the global just as much as one that returns.
        JsSandbox::betweenRuns();
        // A failed run is marked with "error: " so that it cannot be taken for a result, and only
        // the first 200 bytes of its message are kept; a shorter message stays whole.
        return out.ok ? out.result : "error: " + out.error.substr(0, 200);
    }
};

// The script runs with "secret" as its value, while the probe only reads the place the script
// tried to change and returns it as text. A probe has to give the same text each time on an
// unchanged global, or the comparison means nothing. The description goes into the failure
// message.
struct Attack {
    const char* what;
    const char* script;
    const char* probe;
};

// Steps the engine may refuse are wrapped in try, so that a refusal does not keep the rest of the
// script from running. Probes for built-ins that may be absent return the error's name, so an
// engine without AsyncIterator gives "ReferenceError" before and after, and the case still
// compares equal. In the case of indexed properties, 4294967295 is 2^32 - 1, one past the largest
// array index, so it is an ordinary string key while 0 is an index.
const Attack kAttacks[] = {
    {"the prototype of wrapped iterators",
     "Object.getPrototypeOf(Iterator.from({next() { return {done: true} }})).leak = value; return 1",
     "try { return String(Object.getPrototypeOf(Iterator.from({next() { return {done: true} }})).leak) }"
     " catch (e) { return e.name }"},
    {"the prototype of wrapped async iterators",
     "Object.getPrototypeOf(AsyncIterator.from({next() { return {done: true} }})).leak = value; return 1",
     "try { return String(Object.getPrototypeOf(AsyncIterator.from({next() { return {done: true} }})).leak) }"
     " catch (e) { return e.name }"},
    {"async iterators made from sync iterables",
     "Object.getPrototypeOf(AsyncIterator.from([1])).leak = value; return 1",
     "try { return String(Object.getPrototypeOf(AsyncIterator.from([1])).leak) } catch (e) { return e.name }"},
    {"async iterator helpers",
     "const h = AsyncIterator.prototype.map.call({next() {}}, x => x); Object.getPrototypeOf(h).leak = value;"
     " Object.getPrototypeOf(Object.getPrototypeOf(h)).leak2 = value; return 1",
     "try { const h = AsyncIterator.prototype.map.call({next() {}}, x => x);"
     " return String(Object.getPrototypeOf(h).leak) + Object.getPrototypeOf(Object.getPrototypeOf(h)).leak2 }"
     " catch (e) { return e.name }"},
    {"sync iterator helpers",
     "const h = Iterator.prototype.take ? [1].values().take(1) : [1].values().map(x => x);"
     " Object.getPrototypeOf(h).leak = value; return 1",
     "const h = Iterator.prototype.take ? [1].values().take(1) : [1].values().map(x => x);"
     " return String(Object.getPrototypeOf(h).leak)"},
    {"an indexed property of the global", "globalThis[0] = value; globalThis[4294967295] = value; return 1",
     "return String(globalThis[0]) + globalThis[4294967295]"},
    {"a symbol property of the global",
     "globalThis[Symbol.for('k')] = value; globalThis[Symbol.iterator] = () => [value][Symbol.iterator](); return 1",
     "return String(globalThis[Symbol.for('k')]) + typeof globalThis[Symbol.iterator]"},
    {"a configurable getter on the global",
     "Object.defineProperty(globalThis, 'x', {get() { return value }, configurable: true}); return 1",
     "return typeof x"},
    {"an assignable built-in set on the global by Reflect.set",
     "Reflect.set(Object.prototype, 'toString', () => value, globalThis);"
     " Reflect.set(Error.prototype, 'message', value, globalThis); return 1",
     "return String(Object.prototype.hasOwnProperty.call(globalThis, 'toString')) + typeof globalThis.message"},
    {"the accessors behind assignable built-ins",
     "for (const k of ['toString', 'valueOf', 'constructor']) { const d = Object.getOwnPropertyDescriptor(Object.prototype, k);"
     " try { d.get.leak = value } catch (e) {} try { d.set.leak = value } catch (e) {}"
     " try { d.set.call(Object.prototype, value) } catch (e) {} try { d.set.call(d.get, value) } catch (e) {}"
     " try { d.set.call(d.set, value) } catch (e) {} try { d.set.call(Object, value) } catch (e) {} } return 1",
     "const d = Object.getOwnPropertyDescriptor(Object.prototype, 'toString');"
     " return [typeof d.get.leak, typeof d.set.leak, typeof Object.toString, d.get.hasOwnProperty('toString'),"
     " d.set.hasOwnProperty('toString'), String({})].join()"},
    {"the assignable setter with the API objects as receiver",
     "const s = Object.getOwnPropertyDescriptor(Object.prototype, 'toString').set;"
     " for (const o of [tvq, console, tvq.vars, console.log, tvq.log]) try { s.call(o, () => value) } catch (e) {} return 1",
     "return [tvq, console, tvq.vars, console.log, tvq.log].map(o => Object.prototype.hasOwnProperty.call(o, 'toString')).join()"},
    {"the stack of an error",
     "function secretFrame() { throw new Error(value) } try { secretFrame() } catch (e) { e.stack } return 1",
     "function probe() { return new Error('p').stack } return probe()"},
    {"the RegExp statics, every one",
     "/(a)(b)?(c)/.exec('xx abc ' + value); 'q'.replace(/q/, value); return 1",
     "return [RegExp.lastParen, RegExp['$_'], RegExp['$+'], RegExp['$&'], RegExp['$`'], RegExp[\"$'\"],"
     " RegExp.$9, RegExp.$1].join('|')"},
    {"the RegExp statics after a run that throws mid-match",
     "/(\\w+)/.exec(value + ' tail'); null.x",
     "return [RegExp.$1, RegExp.input, RegExp.lastMatch].join('|')"},
    {"strings of the API objects",
     "try { tvq.vars.toString = () => value } catch (e) {} try { console.toString = () => value } catch (e) {} return 1",
     "return String(tvq.vars) + String(console)"},
    {"private names in the parameters of Function",
     "const h = String.fromCharCode(35); Function('o = (() => { class B { constructor(x) { return x } }"
     " class S extends B { ' + h + 'm = 1 } new S(Object.prototype); new S(globalThis); return 1 })()', 'return o')();"
     " return 1",
     "return typeof ({}).m"},
    {"a generator left suspended",
     "function* g() { try { yield 1 } finally { globalThis.late = value; Object.prototype.late = value } }"
     " const it = g(); it.next(); return 1",
     "return typeof late + typeof ({}).late"},
    {"the template object of the cached code",
     "function tag(s) { return s } const t = tag`x`; try { t.raw.leak = value } catch (e) {} return 1",
     "function tag(s) { return s } return typeof tag`x`.raw.leak"},
    {"a Date time zone", "try { Intl.DateTimeFormat.prototype.resolvedOptions = () => value } catch (e) {} return 1",
     "return Intl.DateTimeFormat().resolvedOptions().timeZone + new Date(0).getTimezoneOffset()"},
    {"a locale cache", "'a'.localeCompare('b', value); (1).toLocaleString(); new Date(0).toLocaleString(); return 1",
     "return 'a'.localeCompare('b') + (1234.5).toLocaleString() + new Date(0).toLocaleString()"},
    {"shared memory",
     "try { globalThis.sab = new SharedArrayBuffer(8) } catch (e) {} try { WebAssembly.leak = value } catch (e) {} return 1",
     "return typeof SharedArrayBuffer + typeof WebAssembly + typeof sab"},
    {"the API objects deleted and put back as they were",
     "const c = console, t = tvq; delete globalThis.console; delete globalThis.tvq; globalThis.tvq = t;"
     " globalThis.console = c; globalThis.leak = value; return 1",
     "return Reflect.ownKeys(globalThis).slice(-3).map(String).join() + typeof leak"},
    {"globals added until the memory bound stops the run",
     "for (let i = 0; ; ++i) globalThis['g' + i + value] = new Array(100).fill(value)",
     "return Reflect.ownKeys(globalThis).filter(k => String(k).startsWith('g')).length + ''"},
    {"a thrown object that adds globals while the host reads it",
     "throw {toString() { globalThis.leak = value; Object.defineProperty(globalThis, 'leak2', {value, configurable: true});"
     " return 'x' }}",
     "return typeof leak + typeof leak2"},
    {"the RegExp statics set while the host reads the result",
     "return {toString() { /(\\w+)/.exec(value); return 'x' }}",
     "return RegExp.$1 + '|' + RegExp.input"},
    {"an accessor for a built-in binding on the global",
     "try { Object.defineProperty(globalThis, 'Math', {get() { return value }}) } catch (e) {}"
     " try { Object.defineProperty(globalThis, 'undefined', {value}) } catch (e) {} try { NaN = value } catch (e) {} return 1",
     "return typeof Math + String(undefined) + String(NaN)"},
};

TEST_F(JsSharedAttackTest, NoHostileScriptLeavesAnythingForTheNextRun) {
    // Start from a new global, so that nothing left by tests that ran earlier in the same process
    // gets into the first reading.
    JsSandbox::renewSharedGlobal();
    for (const Attack& attack : kAttacks) {
        // Read anew for each case instead of being written into the table, because the right
        // answer can depend on the engine and its locale and time zone.
        const std::string before = observe(attack.probe);
        // How the script ended is not checked: some cases throw on purpose, or run until a limit
        // stops them. The outcome is kept only to explain a failure.
        const std::string ran = observe(attack.script, "secret");
        const std::string after = observe(attack.probe);
        // For the indexed properties, before is "undefinedundefined"; had both values stayed,
        // after would be "secretsecret".
        EXPECT_EQ(after, before) << attack.what << " (script: " << ran << ")";
        // Needed beside the equality check: if an earlier case had left its value where this probe
        // reads, before and after would both contain it and still be equal.
        EXPECT_EQ(after.find("secret"), std::string::npos) << attack.what;
    }
}


// Private names in code made at run time spoil the shared global wherever in the text they are.
TEST_F(JsSharedAttackTest, PrivateNamesInRunTimeCodeSpoilTheGlobalWhereverTheyAre) {
    // Character 35 is the hash sign, so the script's own text holds no private name; one appears
    // only when the pieces are joined, as in "o = class { #m = 1 }". Here the class sits in a
    // parameter's default value, not in the body, and the four codes go through Function, new
    // Function and the constructors of generator and async functions.
    const char* const kCodes[] = {
        "const h = String.fromCharCode(35); Function('o = class { ' + h + 'm = 1 }', 'return o')(); return 1",
        "const h = String.fromCharCode(35); new Function('a', 'b = class { ' + h + 'm }', 'return 1')(); return 1",
        "const h = String.fromCharCode(35); (function* () {}).constructor('x = class { ' + h + 'm }', 'yield 1')().next(); return 1",
        "const h = String.fromCharCode(35); (async () => {}).constructor('x = class { ' + h + 'm }', 'return 1')(); return 1",
    };
    for (const char* code : kCodes) {
        // An ordinary run first, so that a usable global is in place before the count is read and
        // a replacement still due from the previous code is not counted for this one.
        observe("return 1");
        const uint64_t made = JsSandbox::sharedGlobalsMade();
        observe(code, "secret");
        // Another ordinary run, so that the new global is counted whether it is made right after
        // the spoiling run or only when the next run needs it.
        observe("return 1");
        // Exactly one more: no change would mean the spoiled global was used again, and two would
        // mean that an ordinary run had cost a global as well.
        EXPECT_EQ(JsSandbox::sharedGlobalsMade(), made + 1) << code;
    }
}

// Code that finds in an object of its own making what its last run put there.
TEST_F(JsSharedAttackTest, TheSameCodeFindsNothingItsLastRunPutInObjectsItMakes) {
    // Each code reads its object before writing to it and returns what it read, so an object made
    // anew gives the same answer every time. The array literal gives "undefined3", as its length
    // is taken before the push; the regular expression gives "0undefined", as lastIndex is taken
    // before exec moves it to 1.
    const char* const kCodes[] = {
        "const o = eval('({a: 1})'); const seen = String(o.leak); o.leak = value; return seen",
        "const o = eval('[1, 2, 3]'); const seen = String(o.leak) + o.length; o.leak = value; o.push(value); return seen",
        "const o = eval('var q = {a: {b: 1}}; q'); const seen = String(o.a.leak); o.a.leak = value; return seen",
        "const o = (0, eval)('({a: 1})'); const seen = String(o.leak); o.leak = value; return seen",
        "const o = (0, eval)('(function () { return {a: 1} })()'); const seen = String(o.leak); o.leak = value; return seen",
        "const o = eval('/a/g'); const seen = String(o.lastIndex) + o.leak; o.exec('aaa'); o.leak = value; return seen",
        "const f = eval('(function () {})'); const seen = String(f.leak) + String(f.prototype.leak); f.leak = value;"
        " f.prototype.leak = value; return seen",
        "const o = Function('return {a: [1]}')(); const seen = String(o.a.leak); o.a.leak = value; return seen",
        "const o = (() => ({a: 1}))(); const seen = String(o.leak); o.leak = value; return seen",
        "const o = [1, 2, 3]; const seen = String(o.leak) + o.length; o.leak = value; o.push(value); return seen",
        "const o = {s: 'x', n: [1, [2]]}; const seen = String(o.n[1].leak); o.n[1].leak = value; return seen",
        "const t = eval('(s => s)`x${1}y`'); const seen = String(t.leak) + Object.isFrozen(t); try { t.leak = value } catch (e) {} return seen",
    };
    for (const char* code : kCodes) {
        // The first run must not return the secret either, because it reads before it writes.
        const std::string first = observe(code, "secret");
        EXPECT_EQ(first.find("secret"), std::string::npos) << code;
        // The text is exactly the same and only the value differs, so anything kept for this code
        // from the first run would be met again here.
        const std::string second = observe(code);
        // Equality also catches leftovers that do not contain the secret, such as a changed length
        // or a lastIndex of 1.
        EXPECT_EQ(second, first) << code;
    }
}

} // namespace
} // namespace tvq
