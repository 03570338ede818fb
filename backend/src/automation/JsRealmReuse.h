#pragma once
#include <string>

namespace tvq {

// Whether the global a script ran in may serve the next run on the same thread.
//
// Making a global with its object and function prototypes costs more than a short
// transform itself, so a global is handed on when the script cannot have left anything
// in it that a later run could see. This check is the static half: the code, read token by
// token, must stay away from everything that reaches shared objects:
//  - no names of the global object or its built-ins' hidden links ("globalThis", "this",
//    "constructor", "prototype", "__proto__", "Object", "Function", "eval", ...), of the
//    script API, or of the calls that run a function on another object ("call", "apply");
//  - no assignment, increment or deletion of a member (`a.b = 1`, `a[0]++`), and no
//    computed member access other than a number literal index;
//  - no regular expression literals, template literals, classes, `new`, `async`, or
//    string methods that make regular expressions from text ("match", "search").
// Anything the reader is unsure of answers false. The dynamic half (no global name was
// added or resolved during the run) is checked by the sandbox after the run.
bool mayReuseGlobalAfter(const std::string& code);

} // namespace tvq
