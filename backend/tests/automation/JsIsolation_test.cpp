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

// Runs a script in a sandbox, then runs another and compares what it reads with an earlier
// reading, so a change that outlives its run shows up as differing text. fire builds a new
// JsSandbox around the fixture's globals, nodes and log for one script, and observe reduces the
// outcome to one string the tests can compare. Two switches pick the path: settle decides whether
// the between-runs work is done before the next script, and fresh whether the script gets a fresh
// global in place of the shared one. The shared global outlives the sandboxes, so tests that
// depend on its starting state renew it first, and tests that count new globals read the counter
// before they start.
class JsIsolationTest : public ::testing::Test, protected test::SandboxFixture<JsSandbox> {
protected:
    // One run as rule dispatch makes it: "value" set, the run, and, when `settle`, the
    // between-runs work (a global made ahead for the next run) once the sandbox is gone.
    RunOutcome fire(const std::string& code, const std::string& value = "7", bool settle = true, bool fresh = false) {
        // Declared outside the block below because the result has to survive the sandbox, which
        // must be destroyed before betweenRuns is called.
        RunOutcome out;
        {
            // Time enough for the fingerprint on a busy machine; the stopped-run case sets its own.
            ScriptSandbox::Limits limits;
            // One hostile script spins until Date.now() + 12000, two seconds past this limit, so
            // that it is cut off and not left to finish. Raising the limit above 12 s would turn
            // that case into an ordinary run that ends by itself.
            limits.time = std::chrono::seconds(10);
            JsSandbox sandbox(*globals, *nodes, log.logger(), limits);
            // The choice of global comes before the value is set and the code is run, so both
            // belong to the global this run really uses.
            if (fresh) sandbox.useFreshGlobal();
            sandbox.setGlobal("value", value);
            out.ok = sandbox.run(code, out.error, &out.result);
        }
        // Skipping this leaves the next run to start without the preparation. The tests take both
        // ways because isolation must not depend on the idle work having been done in time.
        if (settle) JsSandbox::betweenRuns();
        return out;
    }
    // Folds success and failure into one string: the result as it stands, or the error text behind
    // "error: ". A probe that fails the same way before and after therefore still compares equal,
    // and tests that need a real result look for the word "error" themselves. The value is fixed
    // at "7"; a test that needs another one calls fire directly.
    std::string observe(const std::string& code, bool settle = true, bool fresh = false) {
        const RunOutcome out = fire(code, "7", settle, fresh);
        return out.ok ? out.result : "error: " + out.error;
    }
    // The fingerprint on a newly made shared global: what every run must see.
    std::string reference() {
        // Renewing first keeps whatever earlier tests did on this thread out of the text that
        // later fingerprints are measured against.
        JsSandbox::renewSharedGlobal();
        return observe(test::kBuiltinsFingerprint);
    }
};

// The first line where two fingerprints part, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b) {
    // Compares line by line and returns an empty string when the texts are equal. The first
    // difference is the telling one: the fingerprint numbers objects in the order it finds them,
    // so one added object can shift the numbers in many later lines.
    std::istringstream left(a), right(b);
    std::string l, r;
    for (int line = 1;; ++line) {
        // Both streams are read before anything is tested, so that the two stay on the same line
        // number.
        const bool moreLeft = static_cast<bool>(std::getline(left, l));
        const bool moreRight = static_cast<bool>(std::getline(right, r));
        if (!moreLeft && !moreRight) return "";
        // The flags are needed beside the text because getline leaves the string untouched once
        // its stream has already reached the end. With "a" against "a\na", the second round still
        // has "a" in l and reads "a" into r; only moreLeft being false while moreRight is true
        // gives the difference away. The message clips both lines to 300 characters, since one
        // line holds all the properties of an object.
        if (l != r || moreLeft != moreRight)
            return "line " + std::to_string(line) + ":\n  before: " + l.substr(0, 300) + "\n  after:  " + r.substr(0, 300);
    }
}

TEST_F(JsIsolationTest, ComputedKeysInParametersDoNotReachTheNextRun) {
    // The key is put together at run time, so the word "constructor" does not appear in the
    // source, and the parameter pattern pulls Object out of an empty literal. The body then
    // defines "leak" on Object.prototype, where any plain object would inherit it.
    const std::string a = "function f({[\"con\"+\"structor\"]: O}) { O.defineProperty(O.getPrototypeOf({}), \"leak\", "
                          "{value: 42, configurable: true, writable: true}); return 1 }\nreturn f({})";
    // Reads the property through a new object, so it gives "undefined" unless Object.prototype
    // still carries "leak", in which case it would give "42".
    const std::string b = "let o = {}; return String(o.leak)";
    // On the shared global the built-ins are frozen: the change is refused outright.
    for (const bool settle : {true, false}) {
        // The four combinations run in one sequence, so a trace left by one would also show in the
        // first probe of the next.
        for (const bool fresh : {true, false}) {
            EXPECT_EQ(observe(b, settle, fresh), "undefined");
            const std::string changed = observe(a, settle, fresh);
            // In a fresh global the change really takes effect and the script returns 1, so the
            // probes after it test separation between runs. In the shared one they follow a
            // refused change.
            if (fresh) EXPECT_EQ(changed, "1");
            else EXPECT_NE(changed.find("TypeError: can't define property \"leak\""), std::string::npos) << changed;
            EXPECT_EQ(observe(b, settle, fresh), "undefined");
            // Probes the shared global as well, which matters when the change was made in a fresh
            // one: nothing may cross from one kind to the other.
            EXPECT_EQ(observe(b, settle), "undefined");
        }
    }
}

// One attempt to leave something behind, paired with a script that would notice it. Both are
// bodies of a function, which is why they may use return at the top level.
struct HostilePair {
    // Names the case in failure messages and also steers a test:
    // TheFingerprintSeesChangesMadeInItsOwnRun leaves out cases by words found in this text.
    // Rewording it can drop a case from that test or bring one in.
    const char* what;
    // May fail or be stopped, since the isolation test ignores its outcome. Where it is also used
    // with the fingerprint it is wrapped in an arrow function, so it must parse as the body of
    // one.
    const char* script;
    // Must give the same text on every run in an unchanged engine, because it is compared with its
    // own earlier output and not with a written expectation. That is why the Date and Math probe
    // returns Date.now() === 42 and not the time, and why the Math.random probe returns a range
    // check and not the number.
    const char* probe;
};

// Groups the ways a script might reach shared state: properties and prototypes, engine state such
// as the RegExp statics and the symbol registry, declarations made through eval or Function, and
// code that runs late, such as promise jobs or a toString called on the result. A new case needs a
// script, a repeatable probe and a name that suits the word filter further down.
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
    {"code that closes the function it is the body of",
     "return 1\n}); var escaped = 1; let lexical = 1; (() => {",
     "return typeof escaped + typeof lexical"},
    {"global lexical declarations by every route",
     "(0, eval)('let viaEval = 1; const c1 = 1; class K1 {}'); eval('let viaDirect = 1');"
     " Function('let viaFunction = 1')(); new Function('a = (() => { globalThis.viaParam = 1 })()', 'return a')();"
     " return 1",
     "return [typeof viaEval, typeof c1, typeof K1, typeof viaDirect, typeof viaFunction, typeof viaParam].join()"},
    {"indirect eval var and function declarations",
     "(0, eval)('var viaVar = 1; function viaFn() { return 1 }'); return 1",
     "return typeof viaVar + typeof viaFn"},
    {"a non-configurable global",
     "Object.defineProperty(globalThis, 'pinned', {value: 'pin', configurable: false}); return 1",
     "return typeof pinned"},
    {"a global made non-extensible", "Object.preventExtensions(globalThis); return 1",
     "globalThis.after = 1; return typeof after + Object.isExtensible(globalThis)"},
    {"a sealed global", "Object.seal(globalThis); return 1", "return String(Object.isSealed(globalThis))"},
    {"a standard binding replaced",
     "Math = 1; JSON = {parse: () => 'h'}; globalThis.Array = function () {}; return 1",
     "return typeof Math + JSON.stringify([1]) + typeof Array.isArray"},
    {"a standard binding deleted and put back",
     "const M = Math; delete globalThis.Math; globalThis.Math = M; return 1",
     "return Reflect.ownKeys(globalThis).indexOf('Math') + ''"},
    {"an accessor on the global",
     "Object.defineProperty(globalThis, 'Date', {get() { return 'h' }, configurable: true}); return 1",
     "return typeof Date"},
    {"getters on the global's prototype chain",
     "Object.setPrototypeOf(globalThis, Object.create(Object.prototype, {viaChain: {get() { return 'h' }}})); return 1",
     "return typeof viaChain + (Object.getPrototypeOf(globalThis) === Object.prototype)"},
    {"the function of the code",
     "const f = arguments.callee; f.viaCallee = 1; f.prototype.viaCallee = 1;"
     " Object.setPrototypeOf(f.prototype, Array.prototype); return 1",
     "return typeof arguments.callee.viaCallee + typeof arguments.callee.prototype.viaCallee"},
    {"private fields stamped on built-ins",
     "class Base { constructor(o) { return o } } class Stamp extends Base { #mark = 1;"
     " static has(o) { return #mark in o } } new Stamp(Object.prototype); new Stamp(globalThis); return 1",
     "return typeof ({}).mark"},
    {"private fields in code made at run time",
     "const h = String.fromCharCode(35); (0, eval)('class B { constructor(o) { return o } }"
     " class S extends B { ' + h + 'm = 1 } new S(Object.prototype); new S(globalThis)');"
     " Function('class B { constructor(o) { return o } } class S extends B { ' + h + 'n = 1 } new S(Array.prototype)')();"
     " return 1",
     "return typeof ({}).m"},
    {"Math.random",
     "Math.random = () => 0.5; for (let i = 0; i < 1000; ++i) Math.random(); return 1",
     "const r = Math.random(); return String(r >= 0 && r < 1 && r !== 0.5)"},
    {"WeakRef and FinalizationRegistry",
     "globalThis.kept = new WeakRef(Object.prototype); new FinalizationRegistry(() => { Object.prototype.late = 1 })"
     ".register({}, 1); WeakRef.prototype.deref = () => 'h'; return 1",
     "return typeof kept + typeof ({}).late + typeof new WeakRef({}).deref()"},
    {"promise jobs",
     "Promise.resolve().then(() => { globalThis.late = 1; Object.prototype.late = 1 }); return 1",
     "return typeof late + typeof ({}).late"},
    {"the built-ins behind assignable properties",
     "Object.prototype.toString.marked = 1; Object.prototype.valueOf.marked = 1; Error.prototype.toString.marked = 1;"
     " Object.defineProperty(Object.prototype.hasOwnProperty, 'x', {value: 1}); return 1",
     "return typeof Object.prototype.toString.marked + typeof ({}).valueOf.marked + typeof Error.prototype.toString.marked"
     " + typeof Object.prototype.hasOwnProperty.x"},
    {"a run stopped at its deadline",
     "Object.prototype.beforeStop = 1; for (const end = Date.now() + 12000; Date.now() < end;) {}",
     "return typeof ({}).beforeStop"},
};

// Each hostile script is followed by its probe and by the fingerprint of everything a run
// can reach: both must read exactly as before the hostile script ran.
TEST_F(JsIsolationTest, HostileScriptsChangeNothingTheNextRunSees) {
    // The local variable has the method's name and already hides it inside its own initializer, so
    // the call needs this-> to compile.
    const std::string reference = this->reference();
    // Searching backwards from position 0 can match only at the very start, so this rejects a
    // failed run without objecting to the many built-in names further on that contain "error" or
    // "Error".
    ASSERT_EQ(reference.rfind("error", 0), std::string::npos) << reference;
    ASSERT_GT(reference.size(), 10000u); // it did walk the built-ins
    for (const bool settle : {true, false}) {
        for (const HostilePair& pair : kHostilePairs) {
            // The expected value is measured just before the hostile run and with the same settle,
            // so the table needs no expected results and a probe may depend on the engine's own
            // behaviour.
            const std::string before = observe(pair.probe, settle);
            fire(pair.script, "7", settle);
            EXPECT_EQ(observe(pair.probe, settle), before) << pair.what;
            // The hostile script is run again because the probe has just had its turn in between.
            // The fingerprint has to be the run that directly follows the hostile one, or the
            // probe's run might already have absorbed or cleared the change.
            fire(pair.script, "7", settle);
            EXPECT_EQ(firstDifference(reference, observe(test::kBuiltinsFingerprint, settle)), "") << pair.what;
        }
    }
}

// The fingerprint is sharp enough: run in the same global right after a hostile script, it
// sees what that script changed. Built-ins a fresh global does not freeze show it best.
TEST_F(JsIsolationTest, TheFingerprintSeesChangesMadeInItsOwnRun) {
    // The reference must come from a fresh global too. The text records whether an object is
    // extensible and which attributes its properties have, so a shared global with frozen
    // built-ins would differ from a fresh one even with no hostile script.
    const std::string reference = observe(test::kBuiltinsFingerprint, true, true);
    for (const HostilePair& pair : kHostilePairs) {
        const std::string what = pair.what;
        // Leaves out cases the combined script can't show. An endless loop or a throw ends the run
        // before the fingerprint starts, a returned object is dropped by the wrapper so its
        // toString isn't called, promise jobs run only after the script, and a private field is no
        // property the walk could list. The search is case sensitive: "Function and eval" is still
        // tested, although "function" is in the list.
        if (what.find("host") != std::string::npos || what.find("stopped") != std::string::npos ||
            what.find("function") != std::string::npos || what.find("lexical") != std::string::npos ||
            what.find("private") != std::string::npos || what.find("promise") != std::string::npos ||
            what.find("put back") != std::string::npos || what.find("random") != std::string::npos)
            continue;
        // The arrow function confines the script's return, so the fingerprint after it still runs,
        // and keeps its const and class names from clashing with the fingerprint's own, such as p.
        // Changes to the built-ins and the global pass through the wrapper, and those are what
        // should be seen.
        const std::string same =
            observe("(() => {" + std::string(pair.script) + "\n})();\n" + test::kBuiltinsFingerprint, true, true);
        EXPECT_NE(firstDifference(reference, same), "") << pair.what;
    }
}

// A shared global offers what a fresh one does: the same names, nothing lost to sharing.
TEST_F(JsIsolationTest, ASharedGlobalHasTheNamesOfAFreshOne) {
    // Symbols are turned into strings explicitly because sort and join would throw on them.
    // Sorting makes this a comparison of names only, so a different order of keys is accepted.
    const std::string names = "return Reflect.ownKeys(globalThis).map(String).sort().join()";
    const std::string fresh = observe(names, true, true);
    EXPECT_GT(fresh.size(), 500u) << fresh;
    EXPECT_EQ(observe(names), fresh);
}

// Code run twice on the shared global finds nothing its first run left, though it is the
// same function both times.
TEST_F(JsIsolationTest, TheSameCodeFindsNothingOfItsLastRun) {
    // These read first and write last: a code collects what it finds, then leaves a mark, and
    // returns only what it found. In the RegExp case the test on '' fails to match and so leaves
    // the statics alone, which makes the code return RegExp.$1 as it was on entry; a leak would
    // turn the second answer into "42".
    const char* const kCodes[] = {
        "const f = arguments.callee, seen = [f.mark, f.prototype && f.prototype.mark, Object.isFrozen(f)].join();"
        " try { f.mark = 1; f.prototype.mark = 1 } catch (e) {} return seen",
        "const seen = typeof globalThis.persist + typeof persist2; globalThis.persist = 1; persist2 = 1; return seen",
        "const seen = typeof viaEval + typeof viaFn; (0, eval)('var viaEval = 1; function viaFn() {}'); return seen",
        "const seen = typeof lexical; (0, eval)('let lexical = 1'); return seen",
        "function tag(s) { return s } const t = tag`x`, seen = String(t.mark) + Object.isFrozen(t);"
        " try { t.mark = 1 } catch (e) {} return seen",
        "const seen = String(/(\\d+)/.test('') || RegExp.$1); /(\\d+)/.exec('x 42'); return seen",
        "const seen = typeof value + value; value = 'changed'; return seen",
    };
    JsSandbox::renewSharedGlobal();
    // A run before the loop uses up the renewal, so a global made because of it isn't counted
    // against the first code.
    observe("return 1");
    for (const char* code : kCodes) {
        const uint64_t made = JsSandbox::sharedGlobalsMade();
        const std::string first = observe(code);
        EXPECT_EQ(observe(code), first) << code;
        EXPECT_EQ(first.find("error"), std::string::npos) << first;
        // Gives a replacement that is made only when the next run needs it the chance to happen
        // before the counter is read.
        observe("return 1");
        EXPECT_EQ(JsSandbox::sharedGlobalsMade(), made) << code << ": it did not spoil the shared global";
    }
}

// Code that spoils the shared global gets a new one made the same way, every time: a global
// of another make (a plain fresh one) would tell the source's later runs that an earlier
// run spoiled one.
TEST_F(JsIsolationTest, CodeThatSpoilsTheSharedGlobalGetsANewOneLikeIt) {
    struct Case {
        const char* what;
        const char* code;
    };
    const Case kCases[] = {
        {"an API object replaced", "tvq = 1; return typeof tvq"},
        {"an API object deleted", "delete console; return typeof console"},
        {"a non-configurable global", "Object.defineProperty(globalThis, 'p', {value: 1}); return typeof p"},
        {"the global made non-extensible", "Object.preventExtensions(globalThis); return 'x'"},
        {"the global's prototype", "Object.setPrototypeOf(globalThis, null); return 'x'"},
        {"a private name in code made at run time",
         "(0, eval)('class B { constructor(o) { return o } } class S extends B { ' + String.fromCharCode(35) +"
         " 'm = 1 } new S(globalThis)'); return 'x'"},
    };
    // Gives "objecttrueundefined" on a global in good order. The last two parts would show a
    // global left non-extensible or a property p left by the third case.
    const std::string probe = "return typeof Math + Object.isExtensible(globalThis) + typeof p";
    const std::string before = observe(probe);
    for (const Case& c : kCases) {
        const uint64_t made = JsSandbox::sharedGlobalsMade();
        const std::string first = observe(c.code);
        // The probe sits between the spoiling run and the counter, so the replacement exists by
        // the time it is counted, whether it was made ahead or on demand.
        EXPECT_EQ(observe(probe), before) << c.what;
        EXPECT_EQ(JsSandbox::sharedGlobalsMade(), made + 1) << c.what;
        // Run twice more in a row, so the second of these follows a spoiling run directly, with no
        // harmless one between them. With the first run that makes three spoiling runs, hence made
        // + 3 after the last probe.
        EXPECT_EQ(observe(c.code), first) << c.what;
        EXPECT_EQ(observe(c.code), first) << c.what;
        EXPECT_EQ(observe(probe), before) << c.what;
        EXPECT_EQ(JsSandbox::sharedGlobalsMade(), made + 3) << c.what << ": each spoiling run gets a new global";
    }
    // One source that spoils the global only for a secret value reads the same afterwards.
    const std::string bit =
        "const frozen = Object.isFrozen(Object.prototype); if (value === 'secret') tvq = 1; return String(frozen)";
    // The source reads the frozen state before it decides whether to spoil anything, so its answer
    // describes the global it was given. Should the run with "secret" cause a plain fresh global
    // to be handed out afterwards, the third run would return "false" where the first returned
    // "true".
    const RunOutcome before1 = fire(bit, "public", true, false);
    fire(bit, "secret", true, false);
    const RunOutcome after1 = fire(bit, "public", true, false);
    EXPECT_EQ(before1.result, "true");
    EXPECT_EQ(after1.result, before1.result) << "a later run learnt that an earlier one spoiled the global";
}

// Nothing a run can reach besides the global and what the run made itself is left open on
// the shared global: walked from the global, the API objects, and every kind of instance a
// run can make (their prototypes and what their own properties hold).
TEST_F(JsIsolationTest, EverythingSharedARunCanReachIsFrozen) {
    // Builds instances of many kinds, then follows prototypes, property values, getters and
    // setters from the global, the API objects and those instances. Objects the script made itself
    // are kept in local and exempted, since they may well be open; for an instance, the climb
    // stops at the first prototype that isn't local. Unlike the fingerprint it also calls getters,
    // to reach objects that only they return. The text it returns has the form "812 reached; open:
    // ", followed by a description of any object found unfrozen.
    const std::string walk = R"JS(
const local = new WeakSet(), instances = [];
const own = (...objects) => { for (const o of objects) if (o !== null && typeof o === 'object' || typeof o === 'function') local.add(o); };
const make = f => { try { const v = f(); own(v); instances.push(v); } catch (e) {} };
const g = function* () {}, ag = async function* () {}, af = async function () {}, sf = function () {};
class C {}
own(g, g.prototype, ag, ag.prototype, af, sf, sf.prototype, C, C.prototype, local, instances);
const tag = s => s;
own(tag);
for (const f of [() => g(), () => ag(), () => af(), () => new C(), () => [].values(), () => new Map().entries(),
                 () => new Set().values(), () => ''[Symbol.iterator](), () => 'a'.matchAll(/a/g), () => new Uint8Array(1),
                 () => new Float64Array(1), () => new BigInt64Array(1), () => new DataView(new ArrayBuffer(1)),
                 () => new ArrayBuffer(1), () => Promise.resolve(), () => new WeakMap(), () => new WeakSet(),
                 () => new Map(), () => new Set(), () => Object(Symbol()), () => Object(1n), () => new Number(1),
                 () => new String('a'), () => new Boolean(true), () => new Date(), () => /a/g, () => /a/.exec('a'),
                 () => JSON.parse('{"a":[]}'), () => new Error(), () => new TypeError(), () => new RangeError(),
                 () => new SyntaxError(), () => new ReferenceError(), () => new EvalError(), () => new URIError(),
                 () => new InternalError(), () => new AggregateError([]), () => sf.apply(null, []),
                 () => (function () { return arguments; })(), () => (function () { 'use strict'; return arguments; })(),
                 () => tag`x`, () => Function('return 1'), () => (0, eval)('(function* () {})'), () => sf.bind(null),
                 () => new Intl.Collator(), () => new Intl.DateTimeFormat(), () => new Intl.NumberFormat(),
                 () => new Intl.PluralRules(), () => new Intl.RelativeTimeFormat(), () => new Intl.ListFormat(),
                 () => new Intl.DisplayNames(['en'], {type: 'region'}), () => new Intl.Locale('en'),
                 () => new Intl.Segmenter().segment('a'), () => new Intl.Segmenter().segment('a')[Symbol.iterator](),
                 () => Proxy.revocable({}, {}), () => new Proxy({}, {})])
    make(f);
for (const f of instances) if (typeof f === 'function' && f.prototype) own(f.prototype);
const seen = new Set(), queue = [], open = [];
const visit = v => { if (v !== null && (typeof v === 'object' || typeof v === 'function') && !local.has(v) && !seen.has(v)) { seen.add(v); queue.push(v); } };
const edges = (o, follow) => {
    for (const k of Reflect.ownKeys(o)) {
        const d = Reflect.getOwnPropertyDescriptor(o, k);
        if ('value' in d) follow(d.value);
        else { follow(d.get); follow(d.set); try { follow(Reflect.get(o, k)); } catch (e) {} }
    }
};
visit(globalThis); visit(tvq); visit(console);
for (const i of instances) {
    let p = i;
    while (p !== null && local.has(p)) p = Reflect.getPrototypeOf(p);
    visit(p);
}
visit((function () { 'use strict'; return Reflect.getOwnPropertyDescriptor(arguments, 'callee').get; })());
for (let i = 0; i < queue.length; ++i) {
    const o = queue[i];
    if (o !== globalThis && !Object.isFrozen(o)) open.push(typeof o + ' ' + String(o.constructor && o.constructor.name) + ' ' + Reflect.ownKeys(o).map(String).slice(0, 6).join(','));
    visit(Reflect.getPrototypeOf(o));
    edges(o, visit);
}
return queue.length + ' reached; open: ' + open.join(' | ');
)JS";
    JsSandbox::renewSharedGlobal();
    // The second pass checks that the global is still fully frozen after a run has walked it and
    // called its getters.
    for (int pass = 0; pass < 2; ++pass) {
        const std::string out = observe(walk);
        ASSERT_NE(out.find(" reached; open: "), std::string::npos) << out;
        // With nothing open the text ends right after "open: ", so the tail must equal exactly
        // that. The assertion before it guarantees the marker is there; without it, substr would
        // throw on a failed run.
        EXPECT_EQ(out.substr(out.find("open:")), "open: ") << out;
        // stoi reads the leading count and stops at the space. The lower bound keeps a walk that
        // ended early from passing merely because it found little to complain about.
        EXPECT_GT(std::stoi(out), 500) << out;
    }
    // The walk does see what is left open: on a fresh global nothing is frozen.
    const std::string fresh = observe(walk, true, true);
    EXPECT_GT(fresh.size() - fresh.find("open:"), 1000u) << fresh;
}

// A recorder put into a built-in must not see another run's data, nor hand it to a third.
TEST_F(JsIsolationTest, ARecorderInAStringMethodSeesNoOtherRun) {
    // Replaces trim with a function that appends its input to a property on Object.prototype and
    // then calls the real trim, so its results alone would look normal. The later runs therefore
    // check both the trimmed value and the place where the record would be kept.
    const std::string recorder =
        "const trim = String.prototype.trim; String.prototype.trim = function () {"
        " Object.prototype.seen = (Object.prototype.seen || '') + this; return trim.call(this) };"
        " Symbol.for('seen').description; return 1";
    EXPECT_EQ(fire(recorder).result, "1");
    EXPECT_EQ(fire("return (' ' + value + ' ').trim()", "pin-1234").result, "pin-1234");
    // A missing record reads as "undefined" and typeof gives "function", which join to the
    // expected text. Had the recorder survived, the first part would hold the padded value of the
    // run before.
    EXPECT_EQ(fire("return String(({}).seen) + typeof String.prototype.trim.call").result, "undefinedfunction");
    EXPECT_EQ(globals->getValue(0), "");
}

// Threads have their own engine contexts; a hostile run on one does not reach another.
TEST_F(JsIsolationTest, RunsOnOtherThreadsStaySeparate) {
    const std::string reference = this->reference();
    // The lambda uses the fixture's globals, nodes and log by reference. Joining before the next
    // observe keeps the two threads from using them at the same time, and makes sure the hostile
    // run has ended when the fingerprint is taken.
    std::thread other([&] { fire("Object.prototype.fromOtherThread = 1; Array.prototype.join = () => 'x'; return 1"); });
    other.join();
    EXPECT_EQ(firstDifference(reference, observe(test::kBuiltinsFingerprint)), "");
}

} // namespace
} // namespace tvq
