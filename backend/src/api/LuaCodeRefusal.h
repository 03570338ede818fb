#pragma once
// Lua code is checked before it is stored: code that does not compile is refused with the
// compiler's message and its line, instead of failing at its first run.

#include "api/ApiRequest.h"

#include <string>

namespace tvq {

// When `code` does not compile as Lua: answers 400 {"error": "line N: ...", "line": N,
// "ok": false} and returns true. Nothing of the code runs.
bool refusedAsLua(ApiRequest& r, const std::string& code);

}  // namespace tvq
