/*
 * Turns writable built-in properties of prototypes such as Object.prototype into getter/setter
 * pairs, so that an object inheriting them can still get its own "toString" or "name" by plain
 * assignment if the prototype is later frozen. JavaScript refuses an assignment over an inherited
 * read-only data property, but calls an inherited setter. makeInheritedPropertiesAssignable walks
 * a table of owners and makeAssignable swaps each property; reserved slots of the two native
 * functions carry the value, owner and key to getBuiltIn and assignOwn.
 */
#include "automation/JsAssignable.h"

// GCC 12 takes the engine's stack rooting for a dangling pointer (see JsSandbox.cpp).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

#include <js/CallArgs.h>
#include <js/CharacterEncoding.h>
#include <js/ErrorReport.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/PropertyDescriptor.h>
#include <jsapi.h>
#include <jsfriendapi.h>

#include <iterator>

namespace tvq {

namespace {

// Reserved slots of the accessor functions.
constexpr size_t kValueSlot = 0; // getter: the built-in's value; setter: the built-in itself
// Must stay different from kValueSlot, since the setter uses both slots.
constexpr size_t kKeySlot = 1;   // setter: the property key

// The key list ends with nullptr, which stops the loop that walks it.
struct Assignable {
    const char* owner; // a global name, with ".prototype" read from it when `prototype`
    bool prototype;
    const char* const* keys;
};

const char* const kObjectKeys[] = {"constructor", "toString", "toLocaleString", "valueOf", "hasOwnProperty",
                                   "isPrototypeOf", "propertyIsEnumerable", nullptr};
const char* const kFunctionKeys[] = {"constructor", "toString", nullptr};
const char* const kErrorKeys[] = {"constructor", "name", "message", "toString", nullptr};
// No "toString" here: these prototypes inherit it from Error.prototype. Their own "name" and
// "message" hide Error.prototype's, so an assignment to a TypeError's name meets
// TypeError.prototype first and needs a setter there.
const char* const kErrorSubclassKeys[] = {"constructor", "name", "message", nullptr};

const Assignable kAssignables[] = {
    {"Object", true, kObjectKeys},
    {"Function", true, kFunctionKeys},
    {"Error", true, kErrorKeys},
    {"TypeError", true, kErrorSubclassKeys},
    {"RangeError", true, kErrorSubclassKeys},
    {"ReferenceError", true, kErrorSubclassKeys},
    {"SyntaxError", true, kErrorSubclassKeys},
    {"EvalError", true, kErrorSubclassKeys},
    {"URIError", true, kErrorSubclassKeys},
    {"InternalError", true, kErrorSubclassKeys},
    {"AggregateError", true, kErrorSubclassKeys},
};

// The TypeErrors of a refused assignment, as the engine words its own.
enum ErrorNumber : unsigned { kReadOnly, kNotExtensible };
// Indexed by ErrorNumber, so the order must match the enum; the 1 is the number of message
// arguments, filling {0}.
const JSErrorFormatString kErrors[] = {
    {"ReadOnly", "\"{0}\" is read-only", 1, JSEXN_TYPEERR},
    {"NotExtensible", "can't define property \"{0}\": Object is not extensible", 1, JSEXN_TYPEERR},
};
const JSErrorFormatString* errorFormat(void*, const unsigned number) {
    return number < std::size(kErrors) ? &kErrors[number] : nullptr;
}

// Returns false in every case, so callers can return its result directly as a native's failure. If
// encoding the key fails, the error already pending is kept; a key that is not a string shows as
// "?".
bool refuse(JSContext* cx, ErrorNumber number, JS::HandleValue key) {
    JS::RootedString name(cx, key.isString() ? key.toString() : nullptr);
    JS::UniqueChars text = name ? JS_EncodeStringToUTF8(cx, name) : nullptr;
    if (name && !text) return false;
    JS_ReportErrorNumberUTF8(cx, errorFormat, nullptr, number, text ? text.get() : "?");
    return false;
}

bool getBuiltIn(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const JS::Value value = js::GetFunctionNativeReserved(&args.callee(), kValueSlot);
    args.rval().set(value);
    return true;
}

// What assigning `key` on the receiver does when the built-in's property is writable: an
// own data property of the receiver gets the value.
bool assignOwn(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // The callee shares its place with the result: read it first.
    JS::RootedValue keyValue(cx, js::GetFunctionNativeReserved(&args.callee(), kKeySlot));
    JS::RootedValue home(cx, js::GetFunctionNativeReserved(&args.callee(), kValueSlot));
    args.rval().setUndefined();
    if (!args.thisv().isObject()) return true; // a primitive keeps no property
    JS::RootedObject receiver(cx, &args.thisv().toObject());
    JS::RootedId key(cx);
    if (!JS_ValueToId(cx, keyValue, &key)) return false;
    // Assigning on the prototype itself, as in Object.prototype.toString = f, is refused; without
    // this the define below would replace the accessor for every inheriting object.
    if (home.isObject() && &home.toObject() == receiver) return refuse(cx, kReadOnly, keyValue);
    // A new property gets what plain assignment gives: enumerable, writable and configurable.
    unsigned attrs = JSPROP_ENUMERATE;
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> existing(cx);
    if (!JS_GetOwnPropertyDescriptorById(cx, receiver, key, &existing)) return false;
    // An own property normally hides the inherited setter, but Reflect.set can name another
    // receiver, so one may exist here. It keeps its flags: a non-enumerable, configurable one
    // gives attrs 0 and stays non-enumerable.
    if (existing.isSome()) {
        if (existing->isAccessorDescriptor() || !existing->writable()) return refuse(cx, kReadOnly, keyValue);
        attrs = (existing->enumerable() ? JSPROP_ENUMERATE : 0) | (existing->configurable() ? 0 : JSPROP_PERMANENT);
    }
    JS::Rooted<JS::PropertyDescriptor> own(cx, JS::PropertyDescriptor::Data(args.get(0), attrs));
    JS::ObjectOpResult result;
    if (!JS_DefinePropertyById(cx, receiver, key, own, result)) return false;
    // A define can fail without throwing, for instance on a receiver closed by
    // Object.preventExtensions; result shows that, and it becomes a TypeError here.
    return result.ok() || refuse(cx, kNotExtensible, keyValue);
}

bool makeAssignable(JSContext* cx, JS::HandleObject owner, const char* name, JS::MutableHandleObjectVector freeze) {
    JS::RootedId key(cx);
    JS::RootedString keyString(cx, JS_AtomizeAndPinString(cx, name));
    if (!keyString) return false;
    // Holds only for names that are not array indexes, as in the key lists above.
    key = JS::PropertyKey::NonIntAtom(keyString);
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(cx);
    if (!JS_GetOwnPropertyDescriptorById(cx, owner, key, &desc)) return false;
    // This also makes a second pass harmless, since a swapped property is already an accessor.
    if (desc.isNothing() || desc->isAccessorDescriptor() || !desc->writable()) return true; // nothing to mend
    // Behind a getter the built-in no longer shows up as a property value, so it is handed to the
    // caller through this list.
    if (desc->value().isObject() && !freeze.append(&desc->value().toObject())) {
        JS_ReportOutOfMemory(cx);
        return false;
    }
    JS::RootedObject getter(cx, JS_GetFunctionObject(js::NewFunctionWithReserved(cx, getBuiltIn, 0, 0, name)));
    JS::RootedObject setter(cx, JS_GetFunctionObject(js::NewFunctionWithReserved(cx, assignOwn, 1, 0, name)));
    if (!getter || !setter) return false;
    js::SetFunctionNativeReserved(getter, kValueSlot, desc->value());
    js::SetFunctionNativeReserved(setter, kValueSlot, JS::ObjectValue(*owner));
    js::SetFunctionNativeReserved(setter, kKeySlot, JS::StringValue(keyString));
    // Enumerable and configurable carry over from the old property; writable has no meaning for an
    // accessor.
    const unsigned attrs = (desc->enumerable() ? JSPROP_ENUMERATE : 0) | (desc->configurable() ? 0 : JSPROP_PERMANENT);
    return JS_DefinePropertyById(cx, owner, key, getter, setter, attrs);
}

} // namespace

// Has to run before the prototypes are frozen: a frozen property is no longer writable and would
// be skipped. On false, properties already swapped stay swapped.
bool makeInheritedPropertiesAssignable(JSContext* cx, JS::HandleObject global, JS::MutableHandleObjectVector freeze) {
    JS::RootedValue v(cx);
    JS::RootedObject owner(cx);
    for (const Assignable& entry : kAssignables) {
        if (!JS_GetProperty(cx, global, entry.owner, &v)) return false;
        // A global that is absent reads as undefined and is passed over, not treated as an error.
        if (!v.isObject()) continue;
        owner = &v.toObject();
        if (entry.prototype) {
            if (!JS_GetProperty(cx, owner, "prototype", &v)) return false;
            if (!v.isObject()) continue;
            owner = &v.toObject();
        }
        for (const char* const* key = entry.keys; *key; ++key)
            if (!makeAssignable(cx, owner, *key, freeze)) return false;
    }
    return true;
}

} // namespace tvq
