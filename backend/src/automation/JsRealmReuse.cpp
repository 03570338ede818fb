/*
 * Reads a script once from left to right and answers false as soon as it meets something on its
 * refusal lists: certain words, a computed member, a write to something other than a plain name, a
 * regular expression or a template. The reader is no parser. It keeps only a short memory of the
 * last token, and each token method must update it, since the next token is judged by it: whether
 * a slash divides, whether `=` has a plain name before it, whether a word is a member.
 */
#include "automation/JsRealmReuse.h"

#include <string_view>
#include <unordered_set>
#include <vector>

namespace tvq {

namespace {

// Names that reach shared objects, run code from text, or make state that outlives a
// run. Checked wherever they appear: as a name, a member, a key or a label.
const std::unordered_set<std::string_view>& forbiddenWords() {
    static const std::unordered_set<std::string_view> words = {
        "constructor", "prototype", "__proto__", "__defineGetter__", "__defineSetter__", "__lookupGetter__",
        "__lookupSetter__", "caller", "callee", "arguments", "this", "globalThis", "eval", "Function", "Object",
        "Reflect", "Proxy", "Symbol", "RegExp", "import", "super", "new", "delete", "class", "async", "await",
        "yield", "with", "call", "apply", "bind", "match", "matchAll", "search", "tvq", "console"};
    return words;
}

// Words after which an expression starts, so that a slash there opens a regular expression.
bool startsExpression(std::string_view word) {
    static const std::unordered_set<std::string_view> words = {"return", "typeof", "void", "case", "do",
                                                               "else",   "in",     "of",   "instanceof", "throw"};
    return words.count(word) != 0;
}

bool controlHead(std::string_view word) { return word == "if" || word == "while" || word == "for"; }

bool identStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; }
bool identPart(char c) { return identStart(c) || (c >= '0' && c <= '9'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// Keeps a reference to the code, and views into it, so the string must outlive the reader. The
// read position is never reset, so one reader serves one call of acceptable().
class Reader {
public:
    explicit Reader(const std::string& code) : s_(code) {}

    // True only when the whole text has been read; empty text passes. A comment left open ends the
    // loop with false.
    bool acceptable() {
        while (skipSpaceAndComments()) {
            if (i_ >= s_.size()) return true;
            if (!token()) return false;
        }
        return false;
    }

private:
    enum class Kind { Start, Operand, Operator };
    enum class Last { Other, Literal, PlainName, MemberName, CloseBracket };

    const std::string& s_;
    std::size_t i_ = 0;
    Kind kind_ = Kind::Start; // what the last token was, for telling a slash apart
    Last last_ = Last::Other; // what an assignment right now would write to
    bool afterDot_ = false;
    std::string_view lastWord_;
    std::vector<bool> parens_; // per open parenthesis: a statement head such as `if (`

    // The zero given past the end lets callers look ahead without a bounds check.
    char at(std::size_t k) const { return k < s_.size() ? s_[k] : '\0'; }

    // False for an unterminated comment.
    bool skipSpaceAndComments() {
        for (;;) {
            const char c = at(i_);
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++i_;
            } else if (c == '/' && at(i_ + 1) == '/') {
                while (i_ < s_.size() && s_[i_] != '\n') ++i_;
            } else if (c == '/' && at(i_ + 1) == '*') {
                const auto end = s_.find("*/", i_ + 2);
                if (end == std::string::npos) return false;
                i_ = end + 2;
            } else {
                return true;
            }
        }
    }

    void operand(Last last) {
        kind_ = Kind::Operand;
        last_ = last;
        afterDot_ = false;
    }
    void op() {
        kind_ = Kind::Operator;
        last_ = Last::Other;
        afterDot_ = false;
    }

    bool token() {
        const char c = s_[i_];
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\\' || c == '`' || c == '#' || c == '@') return false;
        if (identStart(c)) return word();
        if (digit(c) || (c == '.' && digit(at(i_ + 1)))) return number();
        if (c == '\'' || c == '"') return string(c);
        return punctuator();
    }

    // Records whether the word is a member or a plain name, which decides if a following `=` is
    // allowed. Before `in` and `of` only a plain name or a literal may stand, so `for (const [k,
    // v] of list)` is refused: its `]` left CloseBracket.
    bool word() {
        const std::size_t begin = i_;
        while (identPart(at(i_))) ++i_;
        const std::string_view w(s_.data() + begin, i_ - begin);
        if (forbiddenWords().count(w)) return false;
        // A loop target other than a plain name (`for (a.b in o)`, `for ((a.b) of o)`) may
        // be a member.
        if ((w == "in" || w == "of") && last_ != Last::PlainName && last_ != Last::Literal) return false;
        lastWord_ = w;
        if (startsExpression(w)) {
            op();
        } else {
            const bool member = afterDot_;
            operand(member ? Last::MemberName : Last::PlainName);
        }
        return true;
    }

    bool number() {
        while (identPart(at(i_))) {
            const char c = s_[i_++];
            if ((c == 'e' || c == 'E') && (at(i_) == '+' || at(i_) == '-')) ++i_;
        }
        if (at(i_) == '.' && digit(at(i_ + 1))) {
            ++i_;
            while (identPart(at(i_))) {
                const char c = s_[i_++];
                if ((c == 'e' || c == 'E') && (at(i_) == '+' || at(i_) == '-')) ++i_;
            }
        }
        operand(Last::Literal);
        return true;
    }

    bool string(char quote) {
        for (++i_; i_ < s_.size(); ++i_) {
            const char c = s_[i_];
            if (c == '\n' || c == '\r') return false;
            if (c == '\\') {
                // Together with the loop's own step this passes over the escaped character, so the
                // inner quote of `'it\'s'` does not end the string.
                ++i_;
                continue;
            }
            if (c == quote) {
                ++i_;
                operand(Last::Literal);
                return true;
            }
        }
        return false;
    }

    static bool assignment(std::string_view p) {
        static const std::unordered_set<std::string_view> ops = {
            "=", "+=", "-=", "*=", "/=", "%=", "**=", "<<=", ">>=", ">>>=", "&=", "|=", "^=", "&&=", "||=", "?" "?="};
        return ops.count(p) != 0;
    }

    // The longest operator at the read position.
    std::string_view operatorAt() const {
        // Longest first, as the first match wins: if `>>=` came out as `>>` and `=`, the `=` would
        // follow an operator and `x >>= 1` would be refused.
        static const std::vector<std::string_view> ops = {
            ">>>=", "...", "===", "!==", "**=", "<<=", ">>=", ">>>", "&&=", "||=", "?" "?=", "=>", "==", "!=", "<=",
            ">=",   "&&",  "||",  "?" "?",  "?.",  "++",  "--",  "+=",  "-=",  "*=",  "/=",  "%=", "&=", "|=", "^=",
            "**",   "<<",  ">>"};
        const std::string_view rest(s_.data() + i_, s_.size() - i_);
        for (auto o : ops)
            if (rest.substr(0, o.size()) == o) return o;
        return rest.substr(0, 1);
    }

    bool punctuator() {
        const char c = s_[i_];
        if (c == '/' && kind_ != Kind::Operand) return false; // a regular expression
        if (c == '(') {
            // lastWord_ can be older than the last token, so the kind is tested too; `a.if(x)` is
            // a member call and no statement head.
            parens_.push_back(controlHead(lastWord_) && kind_ == Kind::Operand && last_ == Last::PlainName);
            ++i_;
            op();
            return true;
        }
        if (c == ')') {
            if (parens_.empty()) return false;
            const bool head = parens_.back();
            parens_.pop_back();
            ++i_;
            // After `if (a)` a slash would open a regular expression, after `f(a)` it divides.
            // Neither leaves a plain name, so `(a.b) = 1` is refused like `a.b = 1`.
            if (head) op();
            else operand(Last::Other);
            lastWord_ = {};
            return true;
        }
        if (c == '[') {
            if (kind_ == Kind::Operand) return index();
            ++i_;
            op();
            return true;
        }
        if (c == ']') {
            ++i_;
            // Not a plain name, so both `a[0] = 1` and the pattern `[a, b] = c` are refused.
            operand(Last::CloseBracket);
            return true;
        }
        if (c == '}') {
            ++i_;
            kind_ = Kind::Operator; // a slash after a block would open a regular expression
            last_ = Last::CloseBracket;
            afterDot_ = false;
            return true;
        }
        const std::string_view p = operatorAt();
        i_ += p.size();
        lastWord_ = {};
        if (p == "." || p == "?.") {
            if (at(i_) == '[' || at(i_) == '(') return false; // `a?.[k]`, `f?.()`
            kind_ = Kind::Operator;
            last_ = Last::Other;
            afterDot_ = true;
            return true;
        }
        if (assignment(p)) {
            if (last_ != Last::PlainName) return false; // only plain names may be written
            op();
            return true;
        }
        if (p == "++" || p == "--") {
            if (kind_ == Kind::Operand) {
                if (last_ != Last::PlainName) return false;
                // The result is an operand but no target: `i++ / 2` divides.
                operand(Last::Other);
                return true;
            }
            return prefixOnPlainName();
        }
        op();
        return true;
    }

    // `a[0]`: only a number literal may stand between the brackets.
    bool index() {
        std::size_t k = i_ + 1;
        while (at(k) == ' ') ++k;
        // A name or string here could stand for a key that the word list would refuse, as in
        // `a['constructor']`; strings are not looked into.
        if (!digit(at(k))) return false;
        while (digit(at(k))) ++k;
        while (at(k) == ' ') ++k;
        if (at(k) != ']') return false;
        i_ = k + 1;
        operand(Last::CloseBracket);
        return true;
    }

    // `++i`: the name must stand alone, not be the start of a member chain.
    bool prefixOnPlainName() {
        // Only looks ahead: the read position stays before the name, and word() reads it as the
        // next token.
        std::size_t k = i_;
        while (at(k) == ' ') ++k;
        if (!identStart(at(k))) return false;
        const std::size_t begin = k;
        while (identPart(at(k))) ++k;
        if (forbiddenWords().count(std::string_view(s_.data() + begin, k - begin))) return false;
        while (at(k) == ' ') ++k;
        const char next = at(k);
        // The lone `?` is refused for the sake of `?.`, so `++i ? 1 : 2` is refused too.
        if (next == '.' || next == '[' || next == '?' || next == '(') return false;
        op();
        return true;
    }
};

} // namespace

// The search covers the raw text, so `while (n-->0)` or a string holding `-->` is refused as well.
bool mayReuseGlobalAfter(const std::string& code) {
    // The engine reads "<!--" and "-->" as line comments in scripts; this reader does not.
    if (code.find("<!--") != std::string::npos || code.find("-->") != std::string::npos) return false;
    return Reader(code).acceptable();
}

} // namespace tvq
