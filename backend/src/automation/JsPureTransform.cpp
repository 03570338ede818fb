/*
 * Decides from a script's text alone, without running it, whether it stays inside a small
 * expression language. A first pass cuts the text into tokens and refuses characters and operators
 * outside the language; a second looks at each token with its neighbours and refuses words, calls
 * and dots out of place. Tokens are views, so the text must stay unchanged while they are in use.
 * Neither pass checks grammar: unbalanced parentheses pass, and empty text is accepted.
 */
#include "automation/JsPureTransform.h"

#include <cctype>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tvq {

namespace {

enum class Kind { Name, Number, String, Punct };

// `text` points into the code, or for a punctuator into the table below, and owns nothing.
struct Token {
    Kind kind;
    std::string_view text;
};

// The cast is needed because a byte outside ASCII may be a negative char, for which the ctype
// functions are undefined.
bool nameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool namePart(char c) { return nameStart(c) || std::isdigit(static_cast<unsigned char>(c)); }
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Every punctuator of the language, longest first, so that the longest match is taken and
// a forbidden one (`+=`, `++`, `=>`, `?.`, `...`) is seen whole and refused.
const std::string_view kPunctuators[] = {
    ">>>=", "...", "===", "!==", "**=", "<<=", ">>=", ">>>", "&&=", "||=", "?\?=", "=>", "==", "!=",
    "<=",   ">=",  "&&",  "||",  "??",  "?.",  "++",  "--",  "+=",  "-=",  "*=",  "/=",  "%=",   "&=",
    "|=",   "^=",  "**",  "<<",  ">>",  "{",   "}",   "(",   ")",   "[",   "]",   ".",   ";",    ",",
    "<",    ">",   "+",   "-",   "*",   "/",   "%",   "&",   "|",   "^",   "!",   "~",   "?",    ":",  "="};
// The allowed ones (where `=`, `.`, `(` and `/` may stand is checked after).
const std::unordered_set<std::string_view> kAllowedPunctuators = {
    "===", "!==", ">>>", "==", "!=", "<=", ">=", "&&", "||", "??", "**", "<<", ">>", "(", ")", ".", ";",
    ",",   "<",   ">",   "+",  "-",  "*",  "/",  "%",  "&",  "|",  "^",  "!",  "~",  "?",  ":",  "="};

const std::unordered_set<std::string_view> kCallable = {"String", "Number",   "Boolean", "parseInt",
                                                        "parseFloat", "isNaN", "isFinite"};
const std::unordered_set<std::string_view> kMathMembers = {
    "abs",  "ceil",  "floor", "round", "trunc", "sign",  "min",   "max",    "pow",   "sqrt",  "cbrt",
    "exp",  "expm1", "log",   "log1p", "log2",  "log10", "sin",   "cos",    "tan",   "asin",  "acos",
    "atan", "atan2", "sinh",  "cosh",  "tanh",  "asinh", "acosh", "atanh",  "hypot", "fround", "clz32",
    "imul", "PI",    "E",     "LN2",   "LN10",  "LOG2E", "LOG10E", "SQRT2", "SQRT1_2"};
// Words that end an operand (a `/` after them divides).
const std::unordered_set<std::string_view> kValueWords = {"true", "false", "null"};
// Keywords the language has; any other reserved or special word is refused.
const std::unordered_set<std::string_view> kKeywords = {"return", "let", "const", "typeof", "void",
                                                        "true",   "false", "null"};
// Looked up before any other rule for names, so these are refused as variables too, even where
// JavaScript would allow it, as with `get` or `of`.
const std::unordered_set<std::string_view> kRefused = {
    "this",     "new",       "delete",   "function", "class",     "var",     "if",      "else",
    "for",      "while",     "do",       "switch",   "case",      "default", "break",   "continue",
    "throw",    "try",       "catch",    "finally",  "with",      "yield",   "await",   "async",
    "import",   "export",    "super",    "extends",  "static",    "in",      "of",      "instanceof",
    "debugger", "enum",      "implements", "interface", "package", "private", "protected", "public",
    "arguments", "eval",     "globalThis", "tvq",    "console",   "constructor", "prototype", "__proto__",
    "Function", "Reflect",   "Proxy",    "Object",   "Symbol",    "RegExp",  "Promise", "Atomics",
    "WebAssembly", "uneval", "get",      "set"};

// Splits the code into tokens; false when any character or token lies outside the language.
bool tokenize(std::string_view code, std::vector<Token>& tokens) {
    std::size_t i = 0;
    while (i < code.size()) {
        const char c = code[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        const std::size_t start = i;
        if (nameStart(c)) {
            while (i < code.size() && namePart(code[i])) ++i;
            tokens.push_back({Kind::Name, code.substr(start, i - start)});
            continue;
        }
        if (digit(c)) {
            // Only decimal and hex forms are read: `0b11` gives the number 0 and then stops at
            // `b`, which the check after the number refuses.
            if (c == '0' && i + 1 < code.size() && (code[i + 1] == 'x' || code[i + 1] == 'X')) {
                i += 2;
                const std::size_t digits = i;
                while (i < code.size() && std::isxdigit(static_cast<unsigned char>(code[i]))) ++i;
                if (i == digits) return false;
            } else {
                while (i < code.size() && digit(code[i])) ++i;
                // True while the number is a bare integer, the only form that may take the `n`
                // suffix: `10n` passes, but in `1.5n` the `n` is left over and refused below.
                bool plain = true;
                if (i < code.size() && code[i] == '.') {
                    plain = false;
                    ++i;
                    while (i < code.size() && digit(code[i])) ++i;
                }
                if (i < code.size() && (code[i] == 'e' || code[i] == 'E')) {
                    plain = false;
                    ++i;
                    if (i < code.size() && (code[i] == '+' || code[i] == '-')) ++i;
                    const std::size_t digits = i;
                    while (i < code.size() && digit(code[i])) ++i;
                    if (i == digits) return false;
                }
                if (plain && i < code.size() && code[i] == 'n') ++i; // BigInt
            }
            // A number runs straight into a name or a dot: `1.toString`, `1..x`, `1n.x`.
            if (i < code.size() && (namePart(code[i]) || code[i] == '.')) return false;
            tokens.push_back({Kind::Number, code.substr(start, i - start)});
            continue;
        }
        if (c == '\'' || c == '"') {
            ++i;
            while (i < code.size() && code[i] != c) {
                // With escapes refused, the next matching quote is sure to be the end of the
                // string.
                if (code[i] == '\\' || code[i] == '\n' || code[i] == '\r') return false;
                ++i;
            }
            if (i >= code.size()) return false;
            ++i;
            // The text keeps its quotes, so the string '=' never equals the operator `=` in the
            // checks that compare text without looking at the kind.
            tokens.push_back({Kind::String, code.substr(start, i - start)});
            continue;
        }
        // Comments are refused: `//` and `/*` would hide the code that follows from this reading.
        if (c == '/' && i + 1 < code.size() && (code[i + 1] == '/' || code[i + 1] == '*')) return false;
        bool matched = false;
        for (std::string_view p : kPunctuators) {
            if (code.substr(i, p.size()) == p) {
                if (!kAllowedPunctuators.count(p)) return false;
                tokens.push_back({Kind::Punct, p});
                i += p.size();
                matched = true;
                break;
            }
        }
        if (!matched) return false; // backquote, backslash, '#', '@', a byte outside ASCII, ...
    }
    return true;
}

// Tells division from the start of a regular expression. Names and value words end an operand, so
// `total / 2` divides; `return`, `typeof` and the like do not, so `return /x/` is refused.
bool endsOperand(const Token& t) {
    if (t.kind == Kind::Number || t.kind == Kind::String) return true;
    if (t.kind == Kind::Punct) return t.text == ")";
    return !kKeywords.count(t.text) || kValueWords.count(t.text);
}

} // namespace

bool isPureTransform(const std::string& code) {
    std::vector<Token> tokens;
    if (!tokenize(code, tokens)) return false;
    // Example: `let x = Math.round(v * 10) / 10;` passes. `let` takes `x` and `=` with it, `Math`
    // needs the dot and the dot needs `Math`, `round` is a listed member, `v` is read but not
    // called, and the slash follows `)`, so it divides.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const Token* prev = i > 0 ? &tokens[i - 1] : nullptr;
        const Token* next = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
        const bool afterDot = prev && prev->kind == Kind::Punct && prev->text == ".";
        if (t.kind == Kind::Name) {
            if (kRefused.count(t.text)) return false;
            if (afterDot) {
                if (!kMathMembers.count(t.text)) return false;
                continue;
            }
            if (t.text == "Math") {
                if (!next || next->text != ".") return false;
                continue;
            }
            if (t.text == "let" || t.text == "const") {
                // `let name =`: the only place for `=`; the name must be a plain one.
                if (i + 2 >= tokens.size() || tokens[i + 1].kind != Kind::Name || tokens[i + 2].text != "=")
                    return false;
                const std::string_view name = tokens[i + 1].text;
                // Later checks go by name alone, so a local called `Math` or `isNaN` would pass
                // for the built-in.
                if (kKeywords.count(name) || kRefused.count(name) || name == "Math" || kCallable.count(name))
                    return false;
                // The loop's own step then lands on the initial value. In `let a = 1, b = 2` only
                // the first `=` is skipped here; the second is refused below, so each declaration
                // makes one variable.
                i += 2; // past the name and `=`
                continue;
            }
            // Comes before the call check, because `return (a + b)` is no call.
            if (kKeywords.count(t.text)) continue;
            const bool called = next && next->kind == Kind::Punct && next->text == "(";
            // Other names may be read, whether or not they exist: `foo + 1` passes, `foo(1)` does
            // not.
            if (called && !kCallable.count(t.text)) return false;
            continue;
        }
        if (t.kind != Kind::Punct) {
            if (next && next->kind == Kind::Punct && next->text == "(") return false; // 'x'(1)
            continue;
        }
        if (t.text == "=") return false; // outside a declaration
        if (t.text == ".") {
            // `.5` is refused here as well, since its dot is a token of its own; `0.5` was read
            // whole as a number.
            if (!prev || prev->text != "Math" || !next || next->kind != Kind::Name) return false;
            continue;
        }
        if (t.text == "/" && (!prev || !endsOperand(*prev))) return false; // would start a regular expression
        // Parentheses would hide the called name from the check above.
        if (t.text == "(" && prev && prev->kind == Kind::Punct && prev->text == ")") return false; // (f)(x)
    }
    return true;
}

} // namespace tvq
