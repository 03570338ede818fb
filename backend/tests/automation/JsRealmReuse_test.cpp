/*
 * Checks mayReuseGlobalAfter, which judges from a script's text whether the global it ran on may
 * serve another run. One test lists texts that must be accepted, the other texts that must be
 * refused; none of them is executed. The accepted table guards against needless refusals, the
 * refused one against a write to an object that later runs would share.
 */
#include "automation/JsRealmReuse.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

// Words inside comments and strings must not count: `Object.prototype` in a comment is accepted.
// Slashes after a value or a closing bracket are division here, as in `(value + 1) / 2`, not the
// start of a regular expression.
TEST(JsRealmReuseTest, PlainTransformsMayShareTheirGlobal) {
    for (const std::string code : {
             "return value",
             "return value * 2 + 1",
             "return value / 100",
             "return (value + 1) / 2",
             "return value > 0 ? 'on' : \"off\"",
             "let x = value; x += 2; x++; ++x; return x",
             "const parts = String(value).split(','); return parts[1]",
             "var total = 0; for (let i = 0; i < 10; ++i) total += i; return total",
             "for (const k in {a: 1}) { if (k == 'a') return k } return ''",
             "// comment with Object.prototype inside\nreturn value /* and constructor here */",
             "return value.toFixed(2).padStart(8, ' ')",
             "return [1, 2, 3].map(x => x * value).join('-')",
             "function f(a, b) { return a + b } return f(value, 1)",
             "return 'it\\'s' + \"a \\\"quote\\\"\"",
             "return 1.5e+3 + .5 + 0x1f + 10n.toString().length",
             "if (value) { return 1 } else { return 2 }",
             "return value?.length ?? 0",
         })
        EXPECT_TRUE(mayReuseGlobalAfter(code)) << code;
}

// Two cases hide a write from a reader that splits the text wrongly. After `if (value)` the slash
// starts a regular expression; taken as division, the quote inside it would open a string that
// swallows the write to Object.prototype. `<!--` comments out the rest of its line; missed, the
// quote and backslash after it would hide the next line.
TEST(JsRealmReuseTest, AnythingThatCanReachSharedStateKeepsTheGlobalFromReuse) {
    for (const std::string code : {
             "Object.prototype.x = 1",
             "globalThis.x = 1",
             "this.x = 1",
             "({}).constructor.prototype.x = 1",
             "value.toFixed.x = 1",
             "value.toFixed.x++",
             "++value.toFixed.x",
             "value.toFixed.x += 1",
             "(value.toFixed).x = 1",
             "const f = value.toFixed; f.x = 1",
             "const a = []; a[0] = 1",
             "value['constr' + 'uctor']",
             "value[k]",
             "for (value.toFixed.k in {a: 1}) {}",
             "for ((value.toFixed.k) in {a: 1}) {}",
             "[].push.call(value.toFixed, 1)",
             "eval('x = 1')",
             "Function('return this')()",
             "return /a/.test(value)",
             "if (value) /'/.test(x); Object.prototype.q = 1; x = '/'",
             "return `${value}`",
             "return value.match('a')",
             "tvq.vars.set(1, value)",
             "console.log(value)",
             "return new Date()",
             "delete x.y",
             "class A {}",
             "async function f() {}",
             "return ({__proto__: 1})",
             "let {a} = value",
             "x <!-- '\\\nObject.prototype.y = 1 //'",
             "return 'unterminated",
             "/* unterminated",
             "return \\u0063onstructor",
             "return valüe",
             "return value?.[0]",
             "return value?.()",
         })
        EXPECT_FALSE(mayReuseGlobalAfter(code)) << code;
}

} // namespace
} // namespace tvq
