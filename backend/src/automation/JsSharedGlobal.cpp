#include "automation/JsSharedGlobal.h"

// GCC 12 takes the engine's stack rooting for a dangling pointer (see JsSandbox.cpp).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

#include "automation/JsAssignable.h"
#include "automation/JsEngine.h"
#include "automation/JsFreeze.h"

#include <js/CharacterEncoding.h>
#include <js/CompilationAndEvaluation.h>
#include <js/CompileOptions.h>
#include <js/GCVector.h>
#include <js/Object.h>
#include <js/Principals.h>
#include <js/PropertyAndElement.h>
#include <js/PropertyDescriptor.h>
#include <js/RegExp.h>
#include <js/SourceText.h>
#include <jsapi.h>
#include <jsfriendapi.h>

#include <list>
#include <memory>
#include <random>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tvq {

namespace {

// Compiled functions by source text, the least recently used dropped first.
class FunctionCache {
public:
    static constexpr std::size_t kEntries = 256;

    JSFunction* find(const std::string& source) {
        auto it = entries_.find(source);
        if (it == entries_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second.place);
        return JS_GetObjectFunction(it->second.function->get());
    }
    void add(JSContext* cx, const std::string& source, JSObject* function) {
        if (entries_.size() >= kEntries) {
            entries_.erase(order_.back());
            order_.pop_back();
        }
        order_.push_front(source);
        entries_.emplace(source, Entry{std::make_unique<JS::PersistentRootedObject>(cx, function), order_.begin()});
    }
    void clear() {
        entries_.clear();
        order_.clear();
    }

private:
    struct Entry {
        std::unique_ptr<JS::PersistentRootedObject> function;
        std::list<std::string>::iterator place;
    };
    std::unordered_map<std::string, Entry> entries_;
    std::list<std::string> order_;
};

using KeyVector = JS::GCVector<JS::PropertyKey, 0, js::SystemAllocPolicy>;
using DescriptorVector = JS::GCVector<JS::PropertyDescriptor, 0, js::SystemAllocPolicy>;

} // namespace

struct JsSharedState {
    JS::PersistentRootedObject global;
    JS::PersistentRootedObject proto; // the global's prototype when made
    JS::PersistentRootedObject emptyRegExp; // resets the RegExp legacy statics
    JS::PersistentRooted<KeyVector> keys; // the global's own keys when made, in order
    JS::PersistentRooted<KeyVector> openKeys; // those a run may change (see fixBindings)
    JS::PersistentRooted<DescriptorVector> openDescriptors; // and what they were
    std::unordered_set<std::string> names; // the string keys among them
    FunctionCache functions;
    uint64_t globalsMade = 0;
    uint64_t runs = 0;
    bool inUse = false; // a run on it is in progress (a run started inside it goes apart)
    bool dynamicPrivateNames = false; // code made during this run names a private member
    // Math.random of the shared global: xorshift128+, seeded afresh in each run that draws,
    // so that no run can learn how many numbers another drew.
    uint64_t randomRun = 0;
    uint64_t random[2] = {0, 0};

    explicit JsSharedState(JSContext* cx) : global(cx), proto(cx), emptyRegExp(cx), keys(cx), openKeys(cx), openDescriptors(cx) {}

    void drop() {
        functions.clear();
        global = nullptr;
        proto = nullptr;
        emptyRegExp = nullptr;
        keys.get().clear();
        openKeys.get().clear();
        openDescriptors.get().clear();
        names.clear();
    }
};

void JsSharedGlobal::release(JsSharedState* state) { delete state; }

namespace {

JsSharedState& stateOf(JSContext* cx) {
    JsSharedState*& state = JsEngine::sharedState(cx);
    if (!state) state = new JsSharedState(cx);
    return *state;
}

bool onShared(JSContext* cx, const JsSharedState& state) {
    return state.global && JS::CurrentGlobalOrNull(cx) == state.global.get();
}

// Code made at run time (eval, Function) is allowed; a private name in it could mark a
// frozen built-in where no check after the run looks, so such a run spoils the global.
bool onRuntimeCode(JSContext* cx, JS::RuntimeCode kind, JS::HandleString code) {
    if (kind != JS::RuntimeCode::JS) return false;
    JsSharedState* state = JsEngine::sharedState(cx);
    if (!state || !onShared(cx, *state) || state->dynamicPrivateNames) return true;
    if (!code) {
        state->dynamicPrivateNames = true;
        return true;
    }
    JS::UniqueChars utf8 = JS_EncodeStringToUTF8(cx, code);
    if (!utf8) return false;
    if (std::string_view(utf8.get()).find('#') != std::string_view::npos) state->dynamicPrivateNames = true;
    return true;
}

const JSSecurityCallbacks kSecurityCallbacks = {onRuntimeCode, nullptr};

bool sharedRandom(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JsSharedState& state = stateOf(cx);
    if (state.randomRun != state.runs || (state.random[0] | state.random[1]) == 0) {
        try {
            std::random_device device;
            std::uniform_int_distribution<uint64_t> bits;
            do {
                state.random[0] = bits(device);
                state.random[1] = bits(device);
            } while ((state.random[0] | state.random[1]) == 0);
        } catch (...) {
            JS_ReportErrorASCII(cx, "no random source");
            return false;
        }
        state.randomRun = state.runs;
    }
    uint64_t s1 = state.random[0];
    const uint64_t s0 = state.random[1];
    state.random[0] = s0;
    s1 ^= s1 << 23;
    state.random[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    const uint64_t mixed = state.random[1] + s0;
    args.rval().setDouble(double(mixed >> 11) / double(uint64_t(1) << 53));
    return true;
}

// Intrinsics a script reaches only through instances, made now so that they are frozen
// with the rest (the engine makes several of them on first use).
constexpr char kInstanceIntrinsics[] = R"JS((() => {
  'use strict';
  const p = Object.getPrototypeOf, seeds = [];
  const add = f => { try { const o = f(); if (o !== undefined && o !== null) seeds.push(o); } catch (e) {} };
  add(() => p(function* () {}));
  add(() => p(function* () {}).prototype);
  add(() => p(p(function* () {}).prototype));
  add(() => p(async function () {}));
  add(() => p(async function* () {}));
  add(() => p(async function* () {}).prototype);
  add(() => p(p(async function* () {}).prototype));
  add(() => p([][Symbol.iterator]()));
  add(() => p(new Map()[Symbol.iterator]()));
  add(() => p(new Set()[Symbol.iterator]()));
  add(() => p(''[Symbol.iterator]()));
  add(() => p(''.matchAll(/a/g)));
  add(() => p(Uint8Array));
  add(function () { return Object.getOwnPropertyDescriptor(arguments, 'callee').get; });
  add(() => p([].values().map(x => x)));
  add(() => p(new Intl.Segmenter().segment('')));
  add(() => p(new Intl.Segmenter().segment('')[Symbol.iterator]()));
  add(() => p(Promise.resolve()));
  add(() => p(new WeakRef({})));
  add(() => p(new FinalizationRegistry(() => {})));
  return seeds;
})())JS";

bool instanceIntrinsics(JSContext* cx, JS::MutableHandleObject seeds) {
    JS::CompileOptions options(cx);
    options.setFileAndLine("<intrinsics>", 1);
    JS::SourceText<mozilla::Utf8Unit> text;
    if (!text.init(cx, kInstanceIntrinsics, sizeof(kInstanceIntrinsics) - 1, JS::SourceOwnership::Borrowed))
        return false;
    JS::RootedValue result(cx);
    if (!JS::Evaluate(cx, options, text, &result) || !result.isObject()) return false;
    seeds.set(&result.toObject());
    return true;
}

// The RegExp legacy statics as a new global has them (every one the empty text): those of
// an empty match of the empty text. (The engine's own clearing leaves them unreadable.)
bool resetRegExpStatics(JSContext* cx, JS::HandleObject global, JS::HandleObject emptyRegExp) {
    const char16_t nothing[1] = {0};
    size_t index = 0;
    JS::RootedValue matched(cx);
    return JS::ExecuteRegExp(cx, global, emptyRegExp, nothing, 0, &index, true, &matched) && matched.isTrue();
}

bool ownKeys(JSContext* cx, JS::HandleObject obj, JS::MutableHandleIdVector ids) {
    return js::GetPropertyKeys(cx, obj, JSITER_OWNONLY | JSITER_HIDDEN | JSITER_SYMBOLS, ids);
}

// The global's own bindings (the built-ins and `globalThis`) become read-only and
// permanent, as the objects behind them are frozen: a run can add globals of its own but
// change none of these, so the check after a run need not read them. The API objects stay
// ordinary globals a script may replace or delete; their few bindings are compared instead.
bool isOpenBinding(JS::HandleId id) {
    if (!id.isString()) return false;
    for (const char* name : {"tvq", "console"})
        if (JS_LinearStringEqualsAscii(id.toLinearString(), name)) return true;
    return false;
}

bool fixBindings(JSContext* cx, JS::HandleObject global, JS::HandleIdVector ids, JsSharedState& state) {
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> found(cx);
    JS::Rooted<JS::PropertyDescriptor> desc(cx);
    JS::RootedId id(cx);
    state.openKeys.get().clear();
    state.openDescriptors.get().clear();
    for (size_t i = 0; i < ids.length(); ++i) {
        id = ids[i];
        if (!JS_GetOwnPropertyDescriptorById(cx, global, id, &found) || found.isNothing()) return false;
        desc = *found;
        if (isOpenBinding(id)) {
            if (!state.openKeys.get().append(id) || !state.openDescriptors.get().append(desc)) {
                JS_ReportOutOfMemory(cx);
                return false;
            }
            continue;
        }
        desc.setConfigurable(false);
        if (desc.isDataDescriptor()) desc.setWritable(false);
        if (!JS_DefinePropertyById(cx, global, id, desc)) return false;
    }
    return true;
}

bool sameDescriptor(const JS::PropertyDescriptor& a, const JS::PropertyDescriptor& b) {
    if (a.isAccessorDescriptor() != b.isAccessorDescriptor()) return false;
    if (a.configurable() != b.configurable() || a.enumerable() != b.enumerable()) return false;
    if (a.isAccessorDescriptor()) return a.getter() == b.getter() && a.setter() == b.setter();
    return a.writable() == b.writable() && a.value() == b.value();
}

bool makeShared(JSContext* cx, JsSharedState& state, const JSClass* cls, const JsSharedGlobal::Hooks& hooks) {
    JS::RootedObject global(cx, JsEngine::newGlobal(cx, cls));
    if (!global) return false;
    JSAutoRealm inRealm(cx, global);
    if (!JS_EnumerateStandardClasses(cx, global) || !hooks.prepare(cx, global)) return false;
    JS::RootedObject math(cx);
    JS::RootedValue mathValue(cx);
    if (!JS_GetProperty(cx, global, "Math", &mathValue) || !mathValue.isObject()) return false;
    math = &mathValue.toObject();
    if (!JS_DefineFunction(cx, math, "random", sharedRandom, 0, 0)) return false;
    JS::RootedObjectVector roots(cx);
    if (!makeInheritedPropertiesAssignable(cx, global, &roots)) return false;
    JS::RootedObject seeds(cx);
    if (!instanceIntrinsics(cx, &seeds)) return false;
    if (!roots.append(global) || !roots.append(seeds)) return false;
    if (!freezeReachable(cx, roots, global)) return false;
    JS::RootedObject emptyRegExp(cx, JS::NewRegExpObject(cx, "", 0, JS::RegExpFlags(JS::RegExpFlag::NoFlags)));
    if (!emptyRegExp || !resetRegExpStatics(cx, global, emptyRegExp)) return false;
    state.emptyRegExp = emptyRegExp;
    hooks.seal(global);

    JS::RootedIdVector ids(cx);
    if (!ownKeys(cx, global, &ids) || !fixBindings(cx, global, ids, state)) return false;
    KeyVector& keys = state.keys.get();
    keys.clear();
    for (size_t i = 0; i < ids.length(); ++i) {
        if (!keys.append(ids[i])) {
            JS_ReportOutOfMemory(cx);
            return false;
        }
        if (!ids[i].isString()) continue;
        JS::RootedString name(cx, ids[i].toString());
        JS::UniqueChars utf8 = JS_EncodeStringToUTF8(cx, name);
        if (!utf8) return false;
        try {
            state.names.emplace(utf8.get());
        } catch (...) {
            JS_ReportOutOfMemory(cx);
            return false;
        }
    }
    JS::RootedObject proto(cx);
    if (!JS_GetPrototype(cx, global, &proto)) return false;
    state.proto = proto;
    state.global = global;
    ++state.globalsMade;
    return true;
}

// Whatever the run left on the global besides what it had when made is deleted; then the
// global must read exactly as made.
bool restoreGlobal(JSContext* cx, JsSharedState& state) {
    JS::RootedObject global(cx, state.global);
    JS::RootedIdVector ids(cx);
    if (!ownKeys(cx, global, &ids)) return false;
    const KeyVector& keys = state.keys.get();
    if (ids.length() < keys.length()) return false;
    JS::RootedId id(cx);
    for (size_t i = keys.length(); i < ids.length(); ++i) {
        id = ids[i];
        JS::ObjectOpResult deleted;
        if (!JS_DeletePropertyById(cx, global, id, deleted) || !deleted.ok()) return false;
    }
    if (ids.length() > keys.length()) {
        ids.clear();
        if (!ownKeys(cx, global, &ids) || ids.length() != keys.length()) return false;
    }
    // The bindings it had are read-only and permanent (see fixBindings): the same keys in the
    // same order are the same bindings, but for the few open ones.
    for (size_t i = 0; i < keys.length(); ++i)
        if (ids[i] != keys[i]) return false;
    const KeyVector& openKeys = state.openKeys.get();
    const DescriptorVector& openDescriptors = state.openDescriptors.get();
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(cx);
    for (size_t i = 0; i < openKeys.length(); ++i) {
        id = openKeys[i];
        if (!JS_GetOwnPropertyDescriptorById(cx, global, id, &desc) || desc.isNothing()) return false;
        if (!sameDescriptor(*desc, openDescriptors[i])) return false;
    }
    JS::RootedObject proto(cx);
    bool extensible = false;
    if (!JS_GetPrototype(cx, global, &proto) || proto != state.proto) return false;
    if (!JS_IsExtensible(cx, global, &extensible) || !extensible) return false;
    JS::RootedObject emptyRegExp(cx, state.emptyRegExp);
    return resetRegExpStatics(cx, global, emptyRegExp);
}

} // namespace

bool JsSharedGlobal::mayShare(JSContext* cx, const std::string& source) {
    if (source.find('#') != std::string::npos) return false;
    const JsSharedState& state = stateOf(cx);
    return !state.inUse;
}

JSObject* JsSharedGlobal::acquire(JSContext* cx, const JSClass* cls, const Hooks& hooks) {
    JsSharedState& state = stateOf(cx);
    if (state.global && JS::GetClass(state.global) != cls) state.drop();
    if (!state.global) {
        JS_SetSecurityCallbacks(cx, &kSecurityCallbacks);
        if (!makeShared(cx, state, cls, hooks)) {
            JS_ClearPendingException(cx);
            state.drop();
            return nullptr;
        }
    }
    ++state.runs;
    state.inUse = true;
    state.dynamicPrivateNames = false;
    return state.global;
}

void JsSharedGlobal::giveBack(JSContext* cx) { stateOf(cx).inUse = false; }

JSFunction* JsSharedGlobal::function(JSContext* cx, const JS::ReadOnlyCompileOptions& options,
                                     const std::string& source) {
    JsSharedState& state = stateOf(cx);
    if (JSFunction* cached = state.functions.find(source)) return cached;
    JS::RootedFunction function(cx, compileRuleFunction(cx, options, source));
    if (!function) return nullptr;
    // A sloppy function reaches itself through arguments.callee, and its prototype object
    // through that: both are shared by every run of the source.
    JS::RootedObject object(cx, JS_GetFunctionObject(function));
    JS::RootedValue prototype(cx);
    if (!JS_GetProperty(cx, object, "prototype", &prototype)) return nullptr;
    if (prototype.isObject()) {
        JS::RootedObject prototypeObject(cx, &prototype.toObject());
        if (!JS_FreezeObject(cx, prototypeObject)) return nullptr;
    }
    if (!JS_FreezeObject(cx, object)) return nullptr;
    try {
        state.functions.add(cx, source, object);
    } catch (...) {
        JS_ReportOutOfMemory(cx);
        return nullptr;
    }
    return function;
}

bool JsSharedGlobal::restore(JSContext* cx) {
    JsSharedState& state = stateOf(cx);
    state.inUse = false;
    if (!state.global) return false;
    const bool sound = !state.dynamicPrivateNames && restoreGlobal(cx, state);
    JS_ClearPendingException(cx);
    if (sound) return true;
    // The source that spoiled it shares the next global too: a global of another make
    // (say a plain fresh one) would tell its later runs that an earlier run spoiled one.
    state.drop();
    return false;
}

const std::unordered_set<std::string>* JsSharedGlobal::ownNames(JSContext* cx) { return &stateOf(cx).names; }

uint64_t JsSharedGlobal::globalsMade(JSContext* cx) { return stateOf(cx).globalsMade; }

void JsSharedGlobal::drop(JSContext* cx) { stateOf(cx).drop(); }

JSFunction* compileRuleFunction(JSContext* cx, const JS::ReadOnlyCompileOptions& options, const std::string& source) {
    // The engine's function compiler takes UTF-16 text (its UTF-8 entry reads bytes as Latin-1).
    std::size_t length = 0;
    JS::TwoByteCharsZ chars =
        JS::UTF8CharsToNewTwoByteCharsZ(cx, JS::UTF8Chars(source.data(), source.size()), &length, js::MallocArena);
    if (!chars) return nullptr;
    JS::SourceText<char16_t> text;
    if (!text.init(cx, chars.get(), length, JS::SourceOwnership::TakeOwnership)) return nullptr;
    JS::RootedObjectVector scope(cx);
    return JS::CompileFunction(cx, scope, options, nullptr, 0, nullptr, text);
}

} // namespace tvq
