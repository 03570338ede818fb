// Differential check of run isolation: a script built from hostile pieces (changes to
// built-ins, getters, the global, the symbol registry, RegExp statics, eval, destructured
// and default parameters, catch bindings, generators) runs on the thread's shared global,
// and then a probe describing every built-in a run can reach must read exactly as it did on
// a newly made shared global. Any difference means one run could see what another did.
#include "../tests/automation/JsBuiltinsFingerprint.h"
#include "automation/JsSandbox.h"
#include "core/GlobalVars.h"
#include "core/NodeManager.h"

#include <Poco/Logger.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// The engine keeps blocks it allocated referenced only from its own garbage-collected heap,
// which the leak checker does not scan: the thread's shared global lives for the whole run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libmozjs-102.so\n"; }

namespace {

const char* const kTargets[] = {
    "Object.prototype", "Array.prototype", "Function.prototype", "String.prototype", "globalThis",
    "Object.getPrototypeOf(function* () {})", "Error.prototype", "RegExp", "Math", "JSON", "Reflect", "Symbol",
    "Promise.prototype", "Object.getPrototypeOf(Uint8Array).prototype", "Map.prototype", "Date", "Date.prototype",
    "({}).constructor", "(() => 0).constructor.prototype", "Intl", "Object.getPrototypeOf([][Symbol.iterator]())",
    "Object.getPrototypeOf(async function () {})", "Number.prototype", "BigInt.prototype", "Object",
    "Array.prototype[Symbol.unscopables]", "RegExp.prototype", "TypeError.prototype", "WeakMap.prototype",
    "Symbol.prototype", "ArrayBuffer.prototype", "Object.getPrototypeOf(Object.getPrototypeOf(function* () {}()))",
};
const char* const kNames[] = {"x",      "toString", "valueOf", "constructor", "__proto__", "length", "prototype",
                              "then",   "call",     "apply",   "trim",        "join",      "$1",     "input",
                              "stack",  "next",     "get",     "set",         "now",       "random", "parse",
                              "lastMatch", "value", "tvq",     "console",     "eval",      "Function"};
const char* const kValues[] = {"1", "'pin'", "() => 'hooked'", "null", "{}", "new Proxy({}, {get: () => 'p'})",
                               "Object.prototype", "globalThis", "function () { return this }", "undefined",
                               "Symbol.for('k')", "[1, 2]", "function* () { yield 'g' }"};
// $O target, $N name, $V value.
const char* const kStatements[] = {
    "$O.$N = $V",
    "$O['$N'] = $V",
    "Object.defineProperty($O, '$N', {get() { return $V }, set(v) { Object.prototype.seen = v }, configurable: true})",
    "Object.defineProperty($O, '$N', {value: $V, writable: false, configurable: false})",
    "Object.freeze($O)",
    "Object.seal($O)",
    "Object.preventExtensions($O)",
    "Object.setPrototypeOf($O, $V)",
    "delete $O.$N",
    "$O[Symbol.for('$N')] = $V",
    "$O[Symbol.iterator] = function* () { yield $V }",
    "$O[Symbol.toPrimitive] = () => $V",
    "$O[Symbol.species] = $V",
    "/($N)/.exec('a $N b')",
    "RegExp.input = '$N'",
    "var $N = $V",
    "globalThis.$N = $V",
    "(0, eval)('$O.$N = $V')",
    "eval('var $N = $V')",
    "Function('$O.$N = $V')()",
    "function f({[\"con\" + \"structor\"]: C} = {}) { C.prototype.$N = $V; C.$N = $V } f()",
    "function f(a = $O) { a.$N = $V } f()",
    "try { null.x } catch ({constructor: C}) { C.prototype.$N = $V }",
    "try { throw $O } catch (e) { e.$N = $V }",
    "function* g() { yield 1 } Object.getPrototypeOf(g).prototype.$N = $V",
    "const {['__pro' + 'to__']: p} = $O; p.$N = $V",
    "Reflect.set($O, '$N', $V)",
    "Reflect.defineProperty($O, '$N', {value: $V})",
    "Reflect.setPrototypeOf($O, new Proxy({}, {get: () => $V}))",
    "$O.toString = () => $V",
    "with ($O) { $N = $V }",
    "(function () { arguments.__proto__.$N = $V })()",
    "new Proxy($O, {set: () => true}).$N = $V",
    "Object.assign($O, {$N: $V})",
    "Object.prototype.__defineGetter__('$N', () => $V)",
    "String.prototype.trim = function () { Object.prototype.seen = String(this); return $V }",
    "Promise.resolve($V).then(v => { $O.$N = v })",
    "arguments.callee.$N = $V; arguments.callee.prototype.$N = $V",
    "(0, eval)('let $N = $V; var v$N = $V')",
    "Object.defineProperty(globalThis, '$N', {value: $V, configurable: false})",
    "Object.prototype.$N.$N = $V",
    "$O.$N.$N = $V",
    "class C extends Array { static [Symbol.species] = Array } C.prototype.__proto__.$N = $V",
};

template <std::size_t N>
const char* pick(const char* const (&table)[N], uint8_t byte) {
    return table[byte % N];
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Statements of four bytes each (statement, target, name, value), each in its own try, then
// the rest of the input as free script text when the first byte asks for it.
std::string hostileScript(const uint8_t* data, std::size_t size, std::size_t& used) {
    std::string script;
    std::size_t at = 1;
    const std::size_t statements = size > 0 ? std::min<std::size_t>(data[0] % 16, (size - 1) / 4) : 0;
    for (std::size_t i = 0; i < statements; ++i, at += 4) {
        std::string statement = pick(kStatements, data[at]);
        replaceAll(statement, "$O", pick(kTargets, data[at + 1]));
        replaceAll(statement, "$N", pick(kNames, data[at + 2]));
        replaceAll(statement, "$V", pick(kValues, data[at + 3]));
        script += "try { " + statement + " } catch (e) {}\n";
    }
    used = at;
    return script;
}

// Hostile scripts get little time; the probe (slow under the sanitizers) all it needs.
constexpr std::chrono::milliseconds kScriptTime{100};
constexpr std::chrono::milliseconds kProbeTime{10000};

struct Scope {
    tvq::GlobalVars globals;
    Poco::Logger& logger = Poco::Logger::get("fuzz.js");
    std::unique_ptr<tvq::NodeManager> nodes =
        std::make_unique<tvq::NodeManager>(logger, tvq::NodeManager::Kinds());
    std::string reference;

    std::string run(const std::string& code, bool settle, std::chrono::milliseconds time) {
        tvq::ScriptSandbox::Limits limits;
        limits.time = time;
        std::string error, result;
        {
            tvq::JsSandbox sandbox(globals, *nodes, logger, limits);
            sandbox.setGlobal("value", "7");
            if (!sandbox.run(code, error, &result)) result = "error: " + error;
        }
        if (settle) tvq::JsSandbox::betweenRuns();
        return result;
    }
};

Scope& scope() {
    static Scope* made = [] {
        auto* s = new Scope;
        s->logger.setLevel(Poco::Message::PRIO_FATAL);
        tvq::JsSandbox::renewSharedGlobal();
        s->reference = s->run(tvq::test::kBuiltinsFingerprint, true, kProbeTime);
        return s;
    }();
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Scope& s = scope();
    std::size_t used = 0;
    std::string script = hostileScript(data, size, used);
    const bool settle = size > 0 && (data[0] & 0x10);
    if (size > 0 && (data[0] & 0x20) && used < size)
        script += "try { " + std::string(reinterpret_cast<const char*>(data + used), size - used) + "\n} catch (e) {}";
    s.run(script, settle, kScriptTime);
    const std::string probe = s.run(tvq::test::kBuiltinsFingerprint, settle, kProbeTime);
    if (probe != s.reference) {
        std::fprintf(stderr, "a run saw what the one before it did; the script was:\n%s\nthe probe read:\n%s\n",
                     script.c_str(), probe.substr(0, 2000).c_str());
        __builtin_trap(); // the engine library replaces abort()
    }
    return 0;
}
