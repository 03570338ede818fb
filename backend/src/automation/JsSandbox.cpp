#include "automation/JsSandbox.h"

// GCC 12 takes the engine's stack rooting (a Rooted links itself into the context and
// unlinks in its destructor) for a dangling pointer.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

#include "automation/HeapAccounting.h"
#include "automation/JsEngine.h"
#include "automation/JsSharedGlobal.h"
#include "automation/ScriptLimitText.h"
#include "automation/ScriptValue.h"
#include "automation/ScriptWatchdog.h"

#include <js/CharacterEncoding.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/Exception.h>
#include <js/GCAPI.h>
#include <js/GlobalObject.h>
#include <js/Object.h>
#include <js/Interrupt.h>
#include <js/PropertyAndElement.h>
#include <js/RealmOptions.h>
#include <js/SourceText.h>
#include <js/String.h>
#include <jsapi.h>
#include <jsfriendapi.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tvq {

namespace {

constexpr uint32_t kSandboxSlot = 0;
constexpr uint32_t kVariablesSlot = 1;
constexpr uint32_t kApiSlot = 2; // bits of the API objects already made (see resolveApi)
constexpr uint32_t kSharedSlot = 3; // true on a shared global (see JsSharedGlobal)

bool resolveGlobal(JSContext* cx, JS::HandleObject obj, JS::HandleId id, bool* resolvedp);
bool enumerateGlobal(JSContext* cx, JS::HandleObject obj, JS::MutableHandleIdVector properties,
                     bool enumerableOnly);
bool mayResolveGlobal(const JSAtomState&, jsid id, JSObject*) { return id.isString(); }
bool resolveApi(JSContext* cx, JS::HandleObject global, JS::HandleId id, bool* resolvedp);
bool defineAllApi(JSContext* cx, JS::HandleObject global);

// The engine's standard classes resolve lazily, as with its default global; the variables
// of a run resolve the same way (see JsSandbox::setVariables).
const JSClassOps kGlobalOps = {nullptr,         nullptr, nullptr, enumerateGlobal, resolveGlobal, mayResolveGlobal,
                               nullptr,         nullptr, nullptr, JS_GlobalObjectTraceHook};

const JSClass kGlobalClass = {"TolvareenScriptGlobal", JSCLASS_GLOBAL_FLAGS_WITH_SLOTS(4), &kGlobalOps,
                              nullptr, nullptr, nullptr};

// Variables of one run not yet made globals. `source` is null while they are being
// attached; `done` holds the names whose global is settled and never looked up again.
struct LazyVariables {
    const ScriptVariables* source = nullptr;
    std::unordered_set<std::string> done;
};

// The text rule of the script API: null and undefined give the empty text, anything else
// its string conversion. A conversion that throws gives the empty text; nullopt means the
// run was stopped from outside while converting, which must end the script.
// With `maxChars`, only that many characters of the text are converted.
std::optional<std::string> textOf(JSContext* cx, JS::HandleValue value, std::size_t maxChars = SIZE_MAX) {
    if (value.isNullOrUndefined()) return std::string();
    JS::RootedString str(cx, JS::ToString(cx, value));
    if (str && JS_GetStringLength(str) > maxChars) str = JS_NewDependentString(cx, str, 0, maxChars);
    if (!str) {
        if (!JS_IsExceptionPending(cx)) return std::nullopt;
        JS_ClearPendingException(cx);
        return std::string();
    }
    JS::UniqueChars utf8 = JS_EncodeStringToUTF8(cx, str);
    if (!utf8) {
        if (!JS_IsExceptionPending(cx)) return std::nullopt;
        JS_ClearPendingException(cx);
        return std::string();
    }
    return std::string(utf8.get());
}

// A line or column number as a whole number from `least` to `most`. The numbers may come from
// the script's own object (NaN, infinite, huge): converting such a double to an integer type
// directly is undefined, so it is clamped as a double first; NaN counts as `least`.
std::size_t placeWithin(double number, std::size_t least, std::size_t most) {
    if (!(number >= static_cast<double>(least))) return least;
    if (number >= static_cast<double>(most)) return most;
    return static_cast<std::size_t>(number);
}

// The "stack" of a thrown object; none when it has no stack. A syntax error has no frames to
// show: its place is told as a frame would tell it, and one found past the last line (the
// code ended too early) is on the last line.
std::optional<std::string> stackText(JSContext* cx, JS::HandleObject obj, const std::string& code,
                                     std::size_t maxChars) {
    JS::RootedValue stack(cx);
    if (!JS_GetProperty(cx, obj, "stack", &stack) || stack.isNullOrUndefined()) return std::nullopt;
    std::string text = textOf(cx, stack, maxChars).value_or(std::string());
    JS::RootedValue line(cx), column(cx);
    if (text.empty() && JS_GetProperty(cx, obj, "lineNumber", &line) && line.isNumber() &&
        JS_GetProperty(cx, obj, "columnNumber", &column) && column.isNumber()) {
        const auto lines = static_cast<std::size_t>(std::count(code.begin(), code.end(), '\n')) + 1;
        text = "@<rule>:" + std::to_string(placeWithin(line.toNumber(), 1, lines)) + ":" +
               std::to_string(placeWithin(column.toNumber(), 0, code.size())) + "\n";
    }
    return text;
}

// A JS string from bytes: UTF-8 when they are, else each byte as one Latin-1 character.
JSString* newString(JSContext* cx, const std::string& text) {
    JSString* str = JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(text.data(), text.size()));
    if (str) return str;
    JS_ClearPendingException(cx);
    return JS_NewStringCopyN(cx, text.data(), text.size());
}

// ToInt32 of an index; whatever fails gives 0 (the API raises no argument errors).
int32_t indexOf(JSContext* cx, JS::HandleValue value) {
    int32_t index = 0;
    if (!JS::ToInt32(cx, value, &index)) {
        JS_ClearPendingException(cx);
        return 0;
    }
    return index;
}

} // namespace

struct JsSandbox::Realm {
    JSContext* cx;
    JS::PersistentRootedObject global;
    LazyVariables variables;

    Realm(JSContext* context, JSObject* object) : cx(context), global(context, object) {}
};

namespace {

ScriptApi* apiOf(JSContext* cx);

// No C++ exception may cross the engine's frames.
template <class Body>
bool guarded(JSContext* cx, Body body) {
    try {
        return body();
    } catch (...) {
        JS_ReportOutOfMemory(cx);
        return false;
    }
}


bool logCall(JSContext* cx, unsigned argc, JS::Value* vp, ScriptApi::Level level) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    ScriptApi* api = apiOf(cx);
    if (!api) return true;
    return guarded(cx, [&] {
        std::string message;
        for (unsigned i = 0; i < args.length(); ++i) {
            auto text = textOf(cx, args[i]);
            if (!text) return false;
            if (i > 0) message += ' ';
            message += *text;
        }
        api->writeLog("[js] ", level, message);
        api->capture(level, message);
        return true;
    });
}

bool logInfo(JSContext* cx, unsigned argc, JS::Value* vp) { return logCall(cx, argc, vp, ScriptApi::Level::Info); }
bool logWarn(JSContext* cx, unsigned argc, JS::Value* vp) { return logCall(cx, argc, vp, ScriptApi::Level::Warn); }
bool logError(JSContext* cx, unsigned argc, JS::Value* vp) { return logCall(cx, argc, vp, ScriptApi::Level::Error); }

template <bool Name>
bool varsRead(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::string text;
    ScriptApi* api = apiOf(cx);
    if (api && args.length() >= 1) {
        const int32_t index = indexOf(cx, args[0]);
        try {
            text = Name ? api->varName(index) : api->varValue(index);
        } catch (...) {
        }
    }
    JSString* str = newString(cx, text);
    if (!str) return false;
    args.rval().setString(str);
    return true;
}

bool varsSet(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    ScriptApi* api = apiOf(cx);
    if (!api || args.length() < 2) return true;
    const int32_t index = indexOf(cx, args[0]);
    return guarded(cx, [&] {
        auto text = textOf(cx, args[1]);
        if (!text) return false;
        api->setVarValue(index, *text);
        return true;
    });
}

bool nodeSend(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setBoolean(false);
    ScriptApi* api = apiOf(cx);
    if (!api || args.length() < 3) return true;
    return guarded(cx, [&] {
        auto id = textOf(cx, args[0]);
        auto path = id ? textOf(cx, args[1]) : std::nullopt;
        auto value = path ? textOf(cx, args[2]) : std::nullopt;
        if (!value) return false;
        args.rval().setBoolean(api->sendToNode(*id, *path, *value));
        return true;
    });
}

// The typed value of a variable text. False with an exception pending when the engine
// cannot make it.
bool typedValue(JSContext* cx, const std::string& text, JS::MutableHandleValue v) {
    const ScriptValue typed = ScriptValue::typed(text);
    switch (typed.kind) {
    case ScriptValue::Kind::Boolean: v.setBoolean(typed.boolean); return true;
    case ScriptValue::Kind::Integer:
        if (typed.integer >= INT32_MIN && typed.integer <= INT32_MAX) v.setInt32(static_cast<int32_t>(typed.integer));
        else v.setDouble(static_cast<double>(typed.integer));
        return true;
    case ScriptValue::Kind::Number: v.setDouble(typed.number); return true;
    case ScriptValue::Kind::Text: break;
    }
    JSString* str = newString(cx, text);
    if (!str) return false;
    v.setString(str);
    return true;
}

LazyVariables* lazyOf(JSObject* global) {
    const JS::Value slot = JS::GetReservedSlot(global, kVariablesSlot);
    return slot.isUndefined() ? nullptr : static_cast<LazyVariables*>(slot.toPrivate());
}

// Gives the global `id` the variable's value as an assignment made before the run would:
// a property the global has already (a standard class just resolved) is assigned, which
// leaves a read-only one as it is; otherwise a new enumerable data property is defined,
// without reaching setters that a script may have put on the prototype chain.
bool settleVariable(JSContext* cx, JS::HandleObject global, JS::HandleId id, const std::string& text,
                    bool present) {
    JS::RootedValue v(cx);
    if (!typedValue(cx, text, &v)) return false;
    if (present) {
        if (!JS_SetPropertyById(cx, global, id, v)) JS_ClearPendingException(cx);
        return true;
    }
    return JS_DefinePropertyById(cx, global, id, v, JSPROP_ENUMERATE | JSPROP_RESOLVING);
}

bool isShared(JSObject* global) { return JS::GetReservedSlot(global, kSharedSlot).isTrue(); }

bool resolveGlobal(JSContext* cx, JS::HandleObject obj, JS::HandleId id, bool* resolvedp) {
    // A shared global has all its built-ins from the start, frozen; one made now would not be.
    if (!isShared(obj)) {
        if (!JS_ResolveStandardClass(cx, obj, id, resolvedp)) return false;
        if (!*resolvedp && !resolveApi(cx, obj, id, resolvedp)) return false;
    }
    if (!id.isString()) return true;
    LazyVariables* lazy = lazyOf(obj);
    if (!lazy || !lazy->source) return true;
    JS::RootedString str(cx, id.toString());
    JS::UniqueChars utf8 = JS_EncodeStringToUTF8(cx, str);
    if (!utf8) return false;
    return guarded(cx, [&] {
        std::string name(utf8.get());
        if (!lazy->done.insert(name).second) return true;
        std::string text;
        if (!lazy->source->find(name, text)) return true;
        if (!settleVariable(cx, obj, id, text, *resolvedp)) return false;
        *resolvedp = true;
        return true;
    });
}

// Enumeration sees every variable: the ones not settled yet become plain globals first,
// each at the place of its name's first entry with the text of its last.
bool enumerateGlobal(JSContext* cx, JS::HandleObject obj, JS::MutableHandleIdVector properties,
                     bool enumerableOnly) {
    LazyVariables* lazy = lazyOf(obj);
    if (lazy && !lazy->source) return true; // attaching: the properties the global has now
    const bool shared = isShared(obj);
    if (!shared && !defineAllApi(cx, obj)) return false;
    if (lazy) {
        const bool settled = guarded(cx, [&] {
            const auto all = lazy->source->all();
            std::unordered_map<std::string_view, std::size_t> last;
            for (std::size_t i = 0; i < all.size(); ++i) last[all[i].first] = i;
            JS::RootedId id(cx);
            JS::RootedString key(cx);
            for (const auto& entry : all) {
                auto it = last.find(entry.first);
                if (it == last.end()) continue;
                const std::size_t index = it->second;
                last.erase(it);
                if (lazy->done.count(entry.first)) continue;
                key = newString(cx, entry.first);
                if (!key || !JS_StringToId(cx, key, &id)) return false;
                bool present = false;
                if (!JS_HasOwnPropertyById(cx, obj, id, &present)) return false; // resolves a standard class
                if (!lazy->done.insert(entry.first).second) continue;
                if (!settleVariable(cx, obj, id, all[index].second, present)) return false;
            }
            return true;
        });
        if (!settled) return false;
    }
    return shared || JS_NewEnumerateStandardClasses(cx, obj, properties, enumerableOnly);
}

ScriptApi* apiOf(JSContext* cx) {
    JSObject* global = JS::CurrentGlobalOrNull(cx);
    if (!global) return nullptr;
    const JS::Value slot = JS::GetReservedSlot(global, kSandboxSlot);
    return slot.isUndefined() ? nullptr : static_cast<ScriptApi*>(slot.toPrivate());
}

bool defineObject(JSContext* cx, JS::HandleObject parent, const char* name, const JSFunctionSpec* fns) {
    JS::RootedObject obj(cx, JS_NewPlainObject(cx));
    if (!obj || !JS_DefineFunctions(cx, obj, fns)) return false;
    return JS_DefineProperty(cx, parent, name, obj, JSPROP_ENUMERATE);
}

const JSFunctionSpec kLogFunctions[] = {JS_FN("info", logInfo, 1, JSPROP_ENUMERATE),
                                        JS_FN("warn", logWarn, 1, JSPROP_ENUMERATE),
                                        JS_FN("error", logError, 1, JSPROP_ENUMERATE), JS_FS_END};
const JSFunctionSpec kNodeFunctions[] = {JS_FN("send", nodeSend, 3, JSPROP_ENUMERATE), JS_FS_END};
const JSFunctionSpec kVarsFunctions[] = {JS_FN("get", varsRead<false>, 1, JSPROP_ENUMERATE),
                                         JS_FN("set", varsSet, 2, JSPROP_ENUMERATE),
                                         JS_FN("name", varsRead<true>, 1, JSPROP_ENUMERATE), JS_FS_END};
const JSFunctionSpec kConsoleFunctions[] = {JS_FN("log", logInfo, 1, JSPROP_ENUMERATE),
                                            JS_FN("warn", logWarn, 1, JSPROP_ENUMERATE),
                                            JS_FN("error", logError, 1, JSPROP_ENUMERATE), JS_FS_END};

bool defineTvq(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject tvq(cx, JS_NewPlainObject(cx));
    if (!tvq) return false;
    if (!defineObject(cx, tvq, "log", kLogFunctions) || !defineObject(cx, tvq, "node", kNodeFunctions) ||
        !defineObject(cx, tvq, "vars", kVarsFunctions))
        return false;
    return JS_DefineProperty(cx, global, "tvq", tvq, JSPROP_ENUMERATE | JSPROP_RESOLVING);
}

bool defineConsole(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject console(cx, JS_NewPlainObject(cx));
    if (!console || !JS_DefineFunctions(cx, console, kConsoleFunctions)) return false;
    return JS_DefineProperty(cx, global, "console", console, JSPROP_ENUMERATE | JSPROP_RESOLVING);
}

// The API objects are made when a script first names them: most transforms use neither,
// and making them costs about as much as the rest of a short run. Each is made at most
// once, so one the script deleted stays deleted.
struct ApiObject {
    const char* name;
    uint32_t bit;
    bool (*define)(JSContext*, JS::HandleObject);
};
const ApiObject kApiObjects[] = {{"tvq", 1, defineTvq}, {"console", 2, defineConsole}};

bool defineApiObject(JSContext* cx, JS::HandleObject global, const ApiObject& api) {
    const JS::Value slot = JS::GetReservedSlot(global, kApiSlot);
    const uint32_t made = slot.isInt32() ? uint32_t(slot.toInt32()) : 0;
    if (made & api.bit) return true;
    JS::SetReservedSlot(global, kApiSlot, JS::Int32Value(int32_t(made | api.bit)));
    return api.define(cx, global);
}

bool resolveApi(JSContext* cx, JS::HandleObject global, JS::HandleId id, bool* resolvedp) {
    if (!id.isString()) return true;
    for (const ApiObject& api : kApiObjects) {
        if (!JS_LinearStringEqualsAscii(id.toLinearString(), api.name)) continue;
        const JS::Value slot = JS::GetReservedSlot(global, kApiSlot);
        if (slot.isInt32() && (uint32_t(slot.toInt32()) & api.bit)) return true;
        if (!defineApiObject(cx, global, api)) return false;
        *resolvedp = true;
        return true;
    }
    return true;
}

bool defineAllApi(JSContext* cx, JS::HandleObject global) {
    for (const ApiObject& api : kApiObjects)
        if (!defineApiObject(cx, global, api)) return false;
    return true;
}


bool prepareShared(JSContext* cx, JSObject* object) {
    JS::RootedObject global(cx, object);
    return defineAllApi(cx, global);
}

void sealShared(JSObject* global) { JS::SetReservedSlot(global, kSharedSlot, JS::TrueValue()); }

const JsSharedGlobal::Hooks kSharedHooks = {prepareShared, sealShared};

// A global set by the host: assigned as a script would, and settled, so that a lazy
// variable never replaces it.
void applyGlobal(JSContext* cx, JS::HandleObject global, LazyVariables& variables, const std::string& name,
                 const std::string& value) {
    JS::RootedValue v(cx);
    if (!typedValue(cx, value, &v)) {
        JS_ClearPendingException(cx);
        return;
    }
    JS::RootedString key(cx, newString(cx, name));
    JS::RootedId id(cx);
    if (!key || !JS_StringToId(cx, key, &id) || !JS_SetPropertyById(cx, global, id, v))
        JS_ClearPendingException(cx);
    try {
        if (variables.source) variables.done.insert(name);
    } catch (...) {
    }
}

// Attaches the variables: those named like a property the global has now replace it at
// once, the rest resolve when first looked up.
void applyVariables(JSContext* cx, JS::HandleObject global, LazyVariables& lazy, const ScriptVariables& variables,
                    const std::unordered_set<std::string>* sharedNames) {
    JS::SetReservedSlot(global, kVariablesSlot, JS::PrivateValue(&lazy));
    std::string text;
    JS::RootedId id(cx);
    const auto settle = [&](const std::string& name) {
        if (!variables.find(name, text)) return;
        JS::RootedString key(cx, newString(cx, name));
        if (!key || !JS_StringToId(cx, key, &id) || !settleVariable(cx, global, id, text, true))
            JS_ClearPendingException(cx);
    };
    if (sharedNames) {
        // The shared global's own names are known and no variable has one of them (see
        // JsSandbox::namesABinding); only the host's globals come on top.
        for (const std::string& name : lazy.done) settle(name);
        lazy.source = &variables;
        return;
    }
    JS::RootedIdVector ids(cx);
    if (!js::GetPropertyKeys(cx, global, JSITER_OWNONLY | JSITER_HIDDEN, &ids)) JS_ClearPendingException(cx);
    for (size_t i = 0; i < ids.length(); ++i) {
        if (!ids[i].isString()) continue;
        JS::RootedString str(cx, ids[i].toString());
        JS::UniqueChars utf8 = JS_EncodeStringToUTF8(cx, str);
        if (!utf8) {
            JS_ClearPendingException(cx);
            continue;
        }
        std::string name(utf8.get());
        lazy.done.insert(name);
        settle(name);
    }
    lazy.source = &variables;
}

} // namespace

JsSandbox::JsSandbox(GlobalVars& globals, NodeManager& nodes, Poco::Logger& logger, Limits limits)
    : api_(globals, nodes, logger), limits_(limits) {
    JsEngine::sandboxMade();
}

JsSandbox::~JsSandbox() {
    JsEngine::sandboxGone();
    if (!realm_) return;
    // Nothing may reach the API or the variables once the sandbox is gone, though the global
    // lives on until the collector takes it.
    for (uint32_t slot : {kSandboxSlot, kVariablesSlot, kApiSlot})
        JS::SetReservedSlot(realm_->global, slot, JS::UndefinedValue());
}

void JsSandbox::betweenRuns() { JsEngine::betweenRuns(); }

void JsSandbox::useFreshGlobal() { fresh_ = true; }

uint64_t JsSandbox::sharedGlobalsMade() {
    JSContext* cx = JsEngine::threadContext();
    return cx ? JsSharedGlobal::globalsMade(cx) : 0;
}

void JsSandbox::renewSharedGlobal() {
    if (JSContext* cx = JsEngine::threadContext()) JsSharedGlobal::drop(cx);
}

Poco::JSON::Object::Ptr JsSandbox::logs() const { return api_.logs(); }

void JsSandbox::setGlobal(const std::string& name, const std::string& value) {
    if (name.empty()) return;
    if (realm_) {
        JSContext* cx = realm_->cx;
        JSAutoRealm inRealm(cx, realm_->global);
        JS::RootedObject global(cx, realm_->global);
        applyGlobal(cx, global, realm_->variables, name, value);
        return;
    }
    try {
        globals_.emplace_back(name, value);
    } catch (...) {
    }
}

void JsSandbox::setVariables(const ScriptVariables& variables) {
    if (variables_ || (realm_ && realm_->variables.source)) return; // once per sandbox
    if (!realm_) {
        variables_ = &variables;
        globalsBeforeVariables_ = globals_.size();
        return;
    }
    JSContext* cx = realm_->cx;
    JSAutoRealm inRealm(cx, realm_->global);
    JS::RootedObject global(cx, realm_->global);
    applyVariables(cx, global, realm_->variables, variables, nullptr);
}

// The global a run of `code` gets: the thread's shared one when the code may share it, else
// this sandbox's own fresh one, made on its first run and kept for later runs.
JsSandbox::Realm* JsSandbox::bind(JSContext* cx, const std::string& code, std::unique_ptr<Realm>& sharedRealm) {
    if (!realm_ && !fresh_ && JsSharedGlobal::mayShare(cx, code)) {
        JsEngine::startRun(cx);
        if (JSObject* shared = JsSharedGlobal::acquire(cx, &kGlobalClass, kSharedHooks)) {
            const std::unordered_set<std::string>* names = JsSharedGlobal::ownNames(cx);
            if (!namesABinding(*names)) {
                sharedRealm = std::make_unique<Realm>(cx, shared);
                attach(*sharedRealm, names);
                return sharedRealm.get();
            }
            JsSharedGlobal::giveBack(cx);
        }
    }
    if (realm_) return realm_.get();
    JSObject* global = JsEngine::freshGlobal(cx, &kGlobalClass);
    if (!global) return nullptr;
    realm_ = std::make_unique<Realm>(cx, global);
    attach(*realm_, nullptr);
    return realm_.get();
}

// A host global or variable named like a binding of the shared global replaces that binding
// on a fresh global; the shared one's bindings cannot be replaced, so such a run goes apart.
bool JsSandbox::namesABinding(const std::unordered_set<std::string>& bindings) const {
    for (const auto& global : globals_)
        if (bindings.count(global.first)) return true;
    return variables_ && variables_->anyNamed(bindings);
}

void JsSandbox::attach(Realm& realm, const std::unordered_set<std::string>* sharedNames) {
    JSContext* cx = realm.cx;
    JSAutoRealm inRealm(cx, realm.global);
    JS::RootedObject global(cx, realm.global);
    JS::SetReservedSlot(global, kSandboxSlot, JS::PrivateValue(&api_));
    // In the order the host gave them: a variable replaces a global set before it, never
    // one set after.
    const std::size_t before = variables_ ? std::min(globalsBeforeVariables_, globals_.size()) : globals_.size();
    for (std::size_t i = 0; i < before; ++i) applyGlobal(cx, global, realm.variables, globals_[i].first, globals_[i].second);
    if (variables_) {
        try {
            for (std::size_t i = 0; i < before; ++i) realm.variables.done.insert(globals_[i].first);
        } catch (...) {
        }
        applyVariables(cx, global, realm.variables, *variables_, sharedNames);
    }
    for (std::size_t i = before; i < globals_.size(); ++i)
        applyGlobal(cx, global, realm.variables, globals_[i].first, globals_[i].second);
    if (&realm == realm_.get()) {
        globals_.clear();
        variables_ = nullptr;
    }
}

bool JsSandbox::run(const std::string& code, std::string& error, std::string* result) {
    JSContext* cx = JsEngine::threadContext();
    std::unique_ptr<Realm> sharedRealm;
    Realm* realm = cx ? bind(cx, code, sharedRealm) : nullptr;
    if (!realm) {
        error = "JS context alloc failed";
        return false;
    }
    const bool shared = realm == sharedRealm.get();
    JSAutoRealm inRealm(cx, realm->global);
    JsEngine::RunState& state = JsEngine::runState(cx);
    state.stopReason.store(ScriptWatchdog::None);
    state.running = true;
    // The limits are on what this run adds: garbage of earlier runs waits for the collector.
    const uint32_t gcHeapBefore = JS_GetGCParameter(cx, JSGC_BYTES);
    const uint64_t maxBytes = uint64_t(gcHeapBefore) + limits_.memoryBytes;
    JS_SetGCParameter(cx, JSGC_MAX_BYTES, static_cast<uint32_t>(std::min<uint64_t>(maxBytes, UINT32_MAX)));
    const std::int64_t heapBefore = HeapAccounting::liveBytes();
    const std::uint64_t allocatedBefore = HeapAccounting::threadAllocatedBytes();

    ScriptWatchdog& watchdog = ScriptWatchdog::instance();
    ScriptWatchdog::Run watch;
    watch.deadline = std::chrono::steady_clock::now() + limits_.time;
    watch.memoryLimit = limits_.memoryBytes;
    watch.reason = &state.stopReason;
    watch.interrupt = [cx] { JS_RequestInterruptCallback(cx); };
    struct Watched {
        ScriptWatchdog& watchdog;
        JsEngine::RunState& state;
        uint64_t token;
        void end() {
            if (!token) return;
            watchdog.unwatch(token);
            token = 0;
            state.running = false;
        }
        ~Watched() { end(); }
    } watched{watchdog, state, watchdog.watch(std::move(watch), heapBefore)};
    // A single block past the limit (a string flattened, a buffer) is refused when asked for,
    // before the engine spends seconds filling it where it does not look at the deadline.
    std::optional<HeapAccounting::RunBudget> budget;
    budget.emplace(heapBefore, limits_.memoryBytes, &state.stopReason, ScriptWatchdog::Memory);

    // The code is the body of a function called with no arguments: it returns its result,
    // and nothing it declares reaches the global scope.
    // The engine's function compiler puts the body on the line after the one it is given, so
    // line 0 makes the code's first line line 1 in errors and stacks.
    JS::CompileOptions options(cx);
    options.setFileAndLine("<rule>", 0);
    JS::RootedValue rval(cx);
    JS::RootedFunction function(cx, shared ? JsSharedGlobal::function(cx, options, code)
                                           : compileRuleFunction(cx, options, code));
    bool ok = false;
    if (function) {
        JS::RootedValue callee(cx, JS::ObjectValue(*JS_GetFunctionObject(function)));
        ok = JS::Call(cx, JS::UndefinedHandleValue, callee, JS::HandleValueArray::empty(), &rval);
    }
    // Texts are taken while the run is still watched: a thrown object's toString or stack
    // getter is script code too.
    std::optional<std::string> resultText;
    std::string message;
    // One character more than an error text keeps, so that errorText sees the cut.
    constexpr std::size_t kErrorChars = kErrorTextBytes + 1;
    if (ok && result && !rval.isNullOrUndefined()) {
        resultText = textOf(cx, rval);
        if (!resultText) ok = false;
    } else if (!ok) {
        JS::RootedValue exception(cx);
        if (JS_IsExceptionPending(cx) && JS_GetPendingException(cx, &exception)) {
            JS_ClearPendingException(cx);
            message = textOf(cx, exception, kErrorChars).value_or(std::string());
            if (exception.isObject()) {
                JS::RootedObject obj(cx, &exception.toObject());
                if (const auto stack = stackText(cx, obj, code, kErrorChars)) message += "\n" + *stack;
                JS_ClearPendingException(cx);
            }
            message = errorText(message);
        }
    }

    // One last look, as the watchdog's next poll would take it: a run that ends holding more
    // than its bound (a block the allocator could not refuse, taken between two polls) broke it.
    if (HeapAccounting::liveBytes() - heapBefore > static_cast<std::int64_t>(limits_.memoryBytes)) {
        int none = ScriptWatchdog::None;
        state.stopReason.compare_exchange_strong(none, ScriptWatchdog::Memory);
    }
    budget.reset();
    watched.end();
    const int stopped = state.stopReason.load();
    // A failed run that filled the script heap (the engine's own out-of-memory error) hit the
    // memory bound too; what it holds is given back before the next run.
    const bool heldTooMuch = stopped == ScriptWatchdog::Memory ||
                             (!ok && JS_GetGCParameter(cx, JSGC_BYTES) > gcHeapBefore + limits_.memoryBytes / 2);
    JS_ClearPendingException(cx);
    JsEngine::afterRun(cx, heldTooMuch, HeapAccounting::threadAllocatedBytes() - allocatedBefore,
                       stopped != ScriptWatchdog::None);
    if (shared) {
        // The shared global keeps nothing of this sandbox, and nothing of this run.
        for (uint32_t slot : {kSandboxSlot, kVariablesSlot})
            JS::SetReservedSlot(realm->global, slot, JS::UndefinedValue());
        JsSharedGlobal::restore(cx);
    }
    if (stopped != ScriptWatchdog::None) {
        error = stopped == ScriptWatchdog::Time ? timeLimitText(limits_.time) : memoryLimitText(limits_.memoryBytes);
        return false;
    }
    if (!ok) {
        error = message.empty() ? "js runtime error" : message;
        return false;
    }
    if (result) *result = resultText.value_or(std::string());
    return true;
}

} // namespace tvq
