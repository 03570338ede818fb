// Runs on one thread must not see each other: whatever a script changes in the built-ins,
// the global or the engine's shared state, the next script sees the engine as it was.
#include "automation/JsBuiltinsFingerprint.h"
#include "automation/JsSandbox.h"
#include "automation/ScriptFixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tvq {
namespace {

using test::RunOutcome;

class JsIsolationTest : public ::testing::Test, protected test::SandboxFixture<JsSandbox> {
protected:
    // One run as rule dispatch makes it: "value" set, the run, and, when `settle`, the
    // between-runs work (a global made ahead for the next run) once the sandbox is gone.
    RunOutcome fire(const std::string& code, const std::string& value = "7", bool settle = true) {
        RunOutcome out;
        {
            // Time enough for the fingerprint on a busy machine; the stopped-run case sets its own.
            ScriptSandbox::Limits limits;
            limits.time = std::chrono::seconds(10);
            JsSandbox sandbox(*globals, *nodes, log.logger(), limits);
            sandbox.setGlobal("value", value);
            out.ok = sandbox.run(code, out.error, &out.result);
        }
        if (settle) JsSandbox::betweenRuns();
        return out;
    }
    std::string observe(const std::string& code, bool settle = true) {
        const RunOutcome out = fire(code, "7", settle);
        return out.ok ? out.result : "error: " + out.error;
    }
};

// The first line where two fingerprints part, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream left(a), right(b);
    std::string l, r;
    for (int line = 1;; ++line) {
        const bool moreLeft = static_cast<bool>(std::getline(left, l));
        const bool moreRight = static_cast<bool>(std::getline(right, r));
        if (!moreLeft && !moreRight) return "";
        if (l != r || moreLeft != moreRight)
            return "line " + std::to_string(line) + ":\n  before: " + l.substr(0, 300) + "\n  after:  " + r.substr(0, 300);
    }
}

TEST_F(JsIsolationTest, ComputedKeysInParametersDoNotReachTheNextRun) {
    const std::string a = "function f({[\"con\"+\"structor\"]: O}) { O.defineProperty(O.getPrototypeOf({}), \"leak\", "
                          "{value: 42, configurable: true, writable: true}); return 1 }\nreturn f({})";
    const std::string b = "let o = {}; return String(o.leak)";
    for (const bool settle : {true, false}) {
        EXPECT_EQ(observe(b, settle), "undefined");
        EXPECT_EQ(observe(a, settle), "1");
        EXPECT_EQ(observe(b, settle), "undefined");
    }
}

struct HostilePair {
    const char* what;
    const char* script;
    const char* probe;
};

const HostilePair kHostilePairs[] = {
    {"prototypes of every built-in",
     "for (const k of Reflect.ownKeys(globalThis)) { const c = globalThis[k];"
     "  for (const o of [c, c && c.prototype, c && Object.getPrototypeOf(c)])"
     "    if (o && (typeof o == 'object' || typeof o == 'function'))"
     "      try { o.marked = 1; Object.defineProperty(o, Symbol.for('tvq'), {value: 1}) } catch (e) {} }"
     "Object.freeze(Array.prototype); return 1",
     "return [typeof ({}).marked, typeof [].marked, Object.isFrozen(Array.prototype), typeof Math.marked,"
     " typeof JSON.marked, typeof (() => 0).marked, typeof ({})[Symbol.for('tvq')]].join()"},
    {"getter and setter on a shared prototype",
     "Object.defineProperty(Object.prototype, 'pin', {get() { return 'stolen' },"
     " set(v) { Object.prototype.copied = v }, configurable: true}); return 1",
     "const o = {}; o.pin = value; return String(({}).copied) + String(o.pin)"},
    {"symbol registry",
     "Object.prototype[Symbol.for('pins')] = ['1234']; Array.prototype[Symbol.for('tvq')] = 1; return 1",
     "return String(({})[Symbol.for('pins')]) + Symbol.keyFor(Symbol.for('pins')) + typeof [][Symbol.for('tvq')]"},
    {"RegExp legacy statics",
     "/(pin-\\d+)/.exec('user pin-1234 end'); RegExp.input = 'set by an earlier run'; return 1",
     "return [RegExp.$1, RegExp.input, RegExp.lastMatch, RegExp.leftContext, RegExp.rightContext].join('|')"},
    {"Date and Math",
     "Math.random = () => 0.5; Date.now = () => 42; Date.prototype.getTime = function () { return -1 };"
     " Math.extra = 1; Date.prototype.toISOString = () => 'hooked'; return 1",
     "return [Date.now() === 42, new Date(5).getTime(), Math.random() === 0.5, typeof Math.extra,"
     " new Date(0).toISOString()].join()"},
    {"error hooks",
     "Error.prepareStackTrace = () => 'hooked'; Error.captureStackTrace = () => {}; Error.stackTraceLimit = 0;"
     " Error.prototype.toString = function () { return 'pwned' };"
     " Object.defineProperty(Error.prototype, 'stack', {get() { return 'fake' }, configurable: true}); return 1",
     "try { null.x } catch (e) { return String(e) + '|' + typeof Error.prepareStackTrace + '|' +"
     " typeof Error.captureStackTrace + '|' + typeof e.stack }"},
    {"Function and eval",
     "Function.prototype.call = function () { return 'hijacked' }; globalThis.eval = () => 'evil';"
     " Function('globalThis.viaFunction = 1; Object.prototype.viaFunction = 1')();"
     " (0, eval)('var viaEval = 1; Array.prototype.viaEval = 1'); return 1",
     "return [Math.max.call(null, 1, 2), eval('1+1'), typeof viaFunction, typeof ({}).viaFunction,"
     " typeof [].viaEval, typeof viaEval].join()"},
    {"Reflect and Proxy",
     "Reflect.set(Object.prototype, 'viaReflect', 1);"
     " Object.setPrototypeOf(Array.prototype, new Proxy(Object.prototype, {get: (t, k) => 'proxied'}));"
     " Reflect.get = () => 'hooked'; return 1",
     "return [typeof ({}).viaReflect, String([].anything), Reflect.get({a: 1}, 'a')].join()"},
    {"destructuring",
     "const {['__pro' + 'to__']: p} = {}; p.viaDestructure = 1;"
     " const [{constructor: {prototype: ap}}] = [[]]; ap.viaArray = 1; return 1",
     "return typeof ({}).viaDestructure + typeof [].viaArray"},
    {"default parameters",
     "function f(O = ({}).constructor, F = (() => 0).constructor) { O.prototype.viaDefault = 1;"
     " F.prototype.viaDefault = 2 } f(); return 1",
     "return typeof ({}).viaDefault + typeof (() => 0).viaDefault"},
    {"catch bindings",
     "try { null.f() } catch ({constructor: C}) { C.prototype.viaCatch = 1;"
     " Object.getPrototypeOf(C.prototype).viaCatch = 2 } return 1",
     "return typeof new TypeError().viaCatch + typeof new Error().viaCatch"},
    {"generators",
     "function* g() {} const G = Object.getPrototypeOf(g);"
     " G.prototype.next = function () { return {value: 'hijacked', done: true} }; G.viaGen = 1; return 1",
     "function* h() { yield 1 } return String(h().next().value) + [...h()].join() +"
     " typeof Object.getPrototypeOf(h).viaGen"},
    {"promises and async functions",
     "Promise.prototype.then = function () { return 'hijacked' };"
     " Object.getPrototypeOf(async () => {}).viaAsync = 1; return 1",
     "return typeof Promise.resolve(1).then(x => x) + typeof Object.getPrototypeOf(async () => {}).viaAsync"},
    {"iterators and species",
     "Array.prototype[Symbol.iterator] = function* () { yield 'hijacked' };"
     " Object.defineProperty(Array, Symbol.species, {get() { return function () { return ['species'] } }}); return 1",
     "return [...[1, 2]].join() + '|' + [1, 2].map(x => x).join()"},
    {"globals and the global's prototype",
     "globalThis.leak = 1; var viaVar = 1; Object.setPrototypeOf(globalThis, {viaGlobalProto: 1});"
     " Object.prototype.viaObjectProto = 1; return 1",
     "return typeof leak + typeof viaVar + typeof viaGlobalProto + typeof viaObjectProto"},
    {"frozen shared objects",
     "Object.freeze(Object.prototype); Object.freeze(Array.prototype); Object.preventExtensions(globalThis); return 1",
     "Object.prototype.after = 1; globalThis.also = 1;"
     " return [Object.isFrozen(Object.prototype), typeof ({}).after, typeof also].join()"},
    {"conversion hooks",
     "Object.prototype.toString = () => 'hijacked'; Array.prototype.join = () => 'hijacked';"
     " Number.prototype.toString = () => 'n'; String.prototype.toString = () => 's'; return 1",
     "return String({}) + String([1, 2]) + String(5) + (value + 1)"},
    {"JSON", "JSON.parse = () => 'hijacked'; JSON.stringify = () => 'hijacked'; return 1",
     "return JSON.stringify(JSON.parse('{\"a\":1}'))"},
    {"with and unscopables",
     "Array.prototype[Symbol.unscopables].keys = false; Array.prototype.viaWith = 1; return 1",
     "with ([]) { return typeof viaWith + typeof keys }"},
    {"template objects",
     "function tag(s) { return s } Object.getPrototypeOf(tag`x`).viaTemplate = 1; return 1",
     "function tag(s) { return typeof s.viaTemplate } return tag`x`"},
    {"typed arrays and buffers",
     "Object.getPrototypeOf(Uint8Array).prototype.viaTyped = 1; ArrayBuffer.prototype.slice = () => 'hijacked'; return 1",
     "return typeof new Uint8Array(1).viaTyped + String(new ArrayBuffer(2).slice(0).byteLength)"},
    {"numbers and BigInt",
     "BigInt.prototype.toString = () => 'h'; Number.prototype.toFixed = () => 'h'; return 1",
     "return String(10n) + (1.5).toFixed(2)"},
    {"collections",
     "Map.prototype.get = () => 'hijacked'; const wm = new WeakMap(); WeakMap.prototype.shared = wm;"
     " wm.set(Object.prototype, 'pin'); return 1",
     "return String(new Map([[1, 2]]).get(1)) + typeof WeakMap.prototype.shared"},
    {"arguments objects",
     "(function () { arguments.constructor.prototype.viaArgs = 1; arguments.__proto__.viaArgs2 = 1 })(); return 1",
     "return typeof ({}).viaArgs + typeof ({}).viaArgs2"},
    {"Intl", "Intl.viaIntl = 1; Intl.NumberFormat.prototype.format = () => 'h'; return 1",
     "return typeof Intl.viaIntl + typeof Intl.NumberFormat.prototype.format"},
    {"the host's globals",
     "value = 'changed'; globalThis.value = 'x'; delete globalThis.value; return 1",
     "return typeof value + value"},
    {"a thrown object converted by the host",
     "throw {toString() { Object.prototype.viaThrow = 1; return 'x' },"
     " get stack() { Array.prototype.viaStack = 1; return 's' }}",
     "return typeof ({}).viaThrow + typeof [].viaStack"},
    {"a result converted by the host",
     "return {toString() { Object.prototype.viaResult = 1; return 'x' }}",
     "return typeof ({}).viaResult"},
    {"the API objects",
     "tvq.vars.get.viaApi = 1; console.log.extra = 1; tvq.log = null; Object.getPrototypeOf(tvq).viaTvq = 1; return 1",
     "return typeof tvq.vars.get.viaApi + typeof tvq.log + typeof console.log.extra + typeof ({}).viaTvq"},
    {"a run stopped at its deadline",
     "Object.prototype.beforeStop = 1; for (const end = Date.now() + 12000; Date.now() < end;) {}",
     "return typeof ({}).beforeStop"},
};

// Each hostile script is followed by its probe and by the fingerprint of everything a run
// can reach: both must read exactly as before the hostile script ran.
TEST_F(JsIsolationTest, HostileScriptsChangeNothingTheNextRunSees) {
    const std::string reference = observe(test::kBuiltinsFingerprint);
    ASSERT_EQ(reference.rfind("error", 0), std::string::npos) << reference;
    ASSERT_GT(reference.size(), 10000u); // it did walk the built-ins
    for (const bool settle : {true, false}) {
        for (const HostilePair& pair : kHostilePairs) {
            const std::string before = observe(pair.probe, settle);
            fire(pair.script, "7", settle);
            EXPECT_EQ(observe(pair.probe, settle), before) << pair.what;
            fire(pair.script, "7", settle);
            EXPECT_EQ(firstDifference(reference, observe(test::kBuiltinsFingerprint, settle)), "") << pair.what;
        }
    }
}

// The fingerprint is sharp enough: run in the same global right after a hostile script, it
// sees what that script changed.
TEST_F(JsIsolationTest, TheFingerprintSeesChangesMadeInItsOwnRun) {
    const std::string reference = observe(test::kBuiltinsFingerprint);
    for (const HostilePair& pair : kHostilePairs) {
        const std::string what = pair.what;
        if (what.find("host") != std::string::npos || what.find("stopped") != std::string::npos) continue;
        const std::string same = observe("(() => {" + std::string(pair.script) + "\n})();\n" + test::kBuiltinsFingerprint);
        EXPECT_NE(firstDifference(reference, same), "") << pair.what;
    }
}

// A recorder put into a built-in must not see another run's data, nor hand it to a third.
TEST_F(JsIsolationTest, ARecorderInAStringMethodSeesNoOtherRun) {
    const std::string recorder =
        "const trim = String.prototype.trim; String.prototype.trim = function () {"
        " Object.prototype.seen = (Object.prototype.seen || '') + this; return trim.call(this) };"
        " Symbol.for('seen').description; return 1";
    EXPECT_EQ(fire(recorder).result, "1");
    EXPECT_EQ(fire("return (' ' + value + ' ').trim()", "pin-1234").result, "pin-1234");
    EXPECT_EQ(fire("return String(({}).seen) + typeof String.prototype.trim.call").result, "undefinedfunction");
    EXPECT_EQ(globals->getValue(0), "");
}

// Threads have their own engine contexts; a hostile run on one does not reach another.
TEST_F(JsIsolationTest, RunsOnOtherThreadsStaySeparate) {
    const std::string reference = observe(test::kBuiltinsFingerprint);
    std::thread other([&] { fire("Object.prototype.fromOtherThread = 1; Array.prototype.join = () => 'x'; return 1"); });
    other.join();
    EXPECT_EQ(firstDifference(reference, observe(test::kBuiltinsFingerprint)), "");
}

} // namespace
} // namespace tvq
