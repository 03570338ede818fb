/*
 * Walks the object graph breadth first from the roots and freezes what it meets. A queue holds the
 * work and an engine map the objects already queued, so shared objects and cycles are handled
 * once. A failure ends the walk at once and leaves what was frozen so far frozen.
 */
#include "automation/JsFreeze.h"

// GCC 12 takes the engine's stack rooting for a dangling pointer (see JsSandbox.cpp).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

#include <js/MapAndSet.h>
#include <js/Object.h>
#include <js/PropertyDescriptor.h>
#include <js/Proxy.h>
#include <jsapi.h>
#include <jsfriendapi.h>

namespace tvq {

bool freezeReachable(JSContext* cx, JS::HandleObjectVector roots, JS::HandleObject open) {
    // Seen objects are kept in an engine map: the collector may move objects meanwhile.
    JS::RootedObject seen(cx, JS::NewMapObject(cx));
    if (!seen) return false;
    JS::RootedObjectVector queue(cx);
    JS::RootedValue key(cx);
    JS::RootedValue yes(cx, JS::TrueValue());
    auto visit = [&](JSObject* obj) {
        key.setObject(*obj);
        bool has = false;
        if (!JS::MapHas(cx, seen, key, &has)) return false;
        if (has) return true;
        // Recorded before its own properties are walked, so a cycle such as
        // `P.prototype.constructor === P` ends at the second visit.
        if (!JS::MapSet(cx, seen, key, yes) || !queue.append(obj)) return false;
        return true;
    };
    for (size_t i = 0; i < roots.length(); ++i)
        if (!visit(roots[i])) return false;

    JS::RootedObject obj(cx), proto(cx);
    JS::RootedIdVector ids(cx);
    JS::RootedId id(cx);
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(cx);
    // visit() appends to the queue inside this loop, so the length is read afresh each turn and
    // the loop ends when no new object turns up.
    for (size_t i = 0; i < queue.length(); ++i) {
        obj = queue[i];
        if (js::IsProxy(obj)) {
            JS_ReportErrorASCII(cx, "a proxy among the built-ins");
            return false;
        }
        // Freezing first settles lazily made properties, so the walk below sees them all.
        if (obj != open && !JS_FreezeObject(cx, obj)) return false;
        if (!JS_GetPrototype(cx, obj, &proto)) return false;
        if (proto && !visit(proto)) return false;
        ids.clear();
        // Built-in methods are not enumerable and some are keyed by symbols; without the hidden
        // and symbol flags they would be missed and stay open to change.
        if (!js::GetPropertyKeys(cx, obj, JSITER_OWNONLY | JSITER_HIDDEN | JSITER_SYMBOLS, &ids)) return false;
        for (size_t k = 0; k < ids.length(); ++k) {
            id = ids[k];
            if (!JS_GetOwnPropertyDescriptorById(cx, obj, id, &desc)) return false;
            if (desc.isNothing()) continue;
            const JS::PropertyDescriptor& d = *desc;
            if (d.isAccessorDescriptor()) {
                // Either half of an accessor may be absent.
                if (d.getter() && !visit(d.getter())) return false;
                if (d.setter() && !visit(d.setter())) return false;
            } else if (d.value().isObject() && !visit(&d.value().toObject())) {
                return false;
            }
        }
    }
    return true;
}

} // namespace tvq
