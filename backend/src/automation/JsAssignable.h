#pragma once
#include <js/GCVector.h>
#include <js/TypeDecls.h>

namespace tvq {

// With the built-ins frozen, ordinary code that assigns a property an object inherits from
// one of them (`err.name = 'X'`, `obj.toString = f`, `proto.constructor = P`) would fail,
// since an inherited read-only property forbids the assignment. The data properties such
// code commonly assigns become accessors: the getter gives the built-in's value, the setter
// makes an own data property on the object assigned to, as the assignment would have
// without the freeze. Assigning to the built-in itself still fails. Call before freezing:
// the values, now held only by the getters, are added to `freeze`.
bool makeInheritedPropertiesAssignable(JSContext* cx, JS::HandleObject global, JS::MutableHandleObjectVector freeze);

} // namespace tvq
