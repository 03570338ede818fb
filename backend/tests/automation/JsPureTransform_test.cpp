/*
 * Checks isPureTransform against two tables of script texts, one that it must accept and one that
 * it must refuse; no script is run. The two tests together draw the border of the accepted
 * language, so a change to the check has to hold both at once. A refusal need not mean that the
 * text does harm: `return [1, 2]` and a trailing comment are refused too.
 */
#include "automation/JsPureTransform.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

// The expected answer is worked out from the text itself: true, except where it contains "10n.", a
// member access on a number. The empty text counts as pure, and so does a string literal holding
// bytes outside ASCII.
TEST(JsPureTransformTest, TransformsInTheSmallLanguageArePure) {
    for (const char* code : {
             "return value",
             "return value * 2",
             "return value + '!'",
             "return value > 50 ? \"on\" : \"off\"",
             "return Math.round(value * 100) / 100",
             "return Math.max(0, Math.min(1, value / 255))",
             "let x = value * 2\nconst y = x + 1; return String(y)",
             "return typeof value === 'number' && !isNaN(value)",
             "return parseInt(value) + parseFloat('1.5') + Number(true)",
             "return (value ?? 0) % 3 ** 2 >>> 1 | 4 & 5 ^ ~6",
             "return var00043 + value",
             "return 0x1F + 1e3 + 2.5e-3 + 10n.toString === undefined",
             "return void 0",
             "",
             "return Math.PI * (value)",
             "return value + ' \xc2\xb0C'",
         })
        EXPECT_EQ(isPureTransform(code), std::string(code).find("10n.") == std::string::npos) << code;
}

// Several cases are near twins of accepted ones: `Math.max(...)` passes, but `Math` alone,
// `Math.random()` and `Math.max.call(...)` do not. `let String = 1; return String(2)` is here
// because a declaration may not take over a name the language gives a meaning to.
TEST(JsPureTransformTest, EverythingThatCouldReachASharedObjectIsNot) {
    for (const char* code : {
             "function f({[\"con\"+\"structor\"]: O}) { O.x = 1 }\nreturn f({})",
             "return value.constructor",
             "return value['constructor']",
             "Object.prototype.x = 1",
             "x = 1",
             "value = 2; return value",
             "let a = 1, b = 2",
             "let a = 1; a += 1",
             "let a = 1; a++",
             "return `t${value}`",
             "return /a/.test(value)",
             "return value / 2 / /x/",
             "return (1)(2)",
             "return 'x'(1)",
             "return Math.random()",
             "return Math.max.call(null, 1)",
             "return Math",
             "return this",
             "return new Date()",
             "return globalThis",
             "return eval('1')",
             "return Function('return 1')()",
             "return tvq.vars.get(1)",
             "console.log(1)",
             "return [1, 2]",
             "return {a: 1}",
             "return (x => x)(1)",
             "return a?.b",
             "return [...value]",
             "return 1..toString()",
             "return 1.5.toFixed(1)",
             "return 'a' in value",
             "return value // comment",
             "return value /* comment */",
             "return value <!-- html comment",
             "--> html comment",
             "return '\\u0041'",
             "return val\\u0075e",
             "return foo(1)",
             "let String = 1; return String(2)",
             "let Math = 1",
             "let let = 1",
             "delete value",
             "if (value) return 1",
             "return 'unterminated",
             "return 0x",
             "return 1e",
             "return arguments",
             "return String(Object)",
             "with (value) {}",
         })
        EXPECT_FALSE(isPureTransform(code)) << code;
}

} // namespace
} // namespace tvq
