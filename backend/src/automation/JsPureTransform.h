#pragma once
#include <string>

namespace tvq {

// Whether a rule's code is a pure transform: code that can compute a result from the
// run's variables and nothing else, and so cannot change anything another run could see.
// Such a run may share its global with the next run on the thread (making a global costs
// more than a short transform).
//
// The answer is yes only for code written in a small language, checked token by token:
// ASCII outside strings; names, decimal or hex numbers, quoted strings without escapes; the
// arithmetic, comparison, logical and conditional operators and parentheses; `let` and
// `const` declarations (the only place `=` may stand); `return`, `typeof`, `void`; calls
// only of String, Number, Boolean, parseInt, parseFloat, isNaN, isFinite and the Math
// functions other than random; `.` only between Math and one of its members. There is no
// member access, no assignment to anything but a new local, no function, object, array,
// regular expression, template or block, and so no way to reach or change a shared object.
// Everything outside this language answers false.
bool isPureTransform(const std::string& code);

} // namespace tvq
