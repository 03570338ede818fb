#pragma once
#include <js/RootingAPI.h>
#include <js/TypeDecls.h>

namespace tvq {

// Freezes every object reachable from `roots` through own property values, getters,
// setters and prototypes, walking natively: no getter, trap or other script runs. `open`
// is walked but left unfrozen. False with an exception pending when an object cannot be
// frozen or walked (a proxy, which no built-in is).
bool freezeReachable(JSContext* cx, JS::HandleObjectVector roots, JS::HandleObject open);

} // namespace tvq
