#include "core/InputChecks.h"

#include <Poco/Dynamic/Var.h>
#include <Poco/JSON/Array.h>
#include <Poco/NumberParser.h>
#include <Poco/TextIterator.h>
#include <Poco/UTF8Encoding.h>
#include <rapidjson/reader.h>
#include <rapidjson/memorystream.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <sstream>

namespace tvq {

namespace {

bool isControl(int cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Marks and embeddings that make a text show in another order than it is stored.
bool isBidiControl(int cp) {
    return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

// Empty when every code point is valid UTF-8 and passes; else what is wrong. `allowed` names
// the control characters the kind takes.
std::string badCharacters(const std::string& value, bool bidiToo, const char* allowed = "") {
    Poco::UTF8Encoding utf8;
    Poco::TextIterator it(value, utf8);
    const Poco::TextIterator end(value);
    for (; it != end; ++it) {
        const int cp = *it;
        if (cp < 0) return "is not valid UTF-8";
        if (isControl(cp) && (cp == 0 || cp > 0x7F || !std::strchr(allowed, cp)))
            return "must not hold control characters";
        if (bidiToo && isBidiControl(cp)) return "must not hold bidi control characters";
    }
    return {};
}

// Checked here rather than by the JSON parser, which wraps some integers past 64 bits (2^64
// reads as 0) and refuses others without naming them.
bool numberFits(const std::string& text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (text.find_first_of(".eE") != std::string::npos) {
        double d = 0;
        const std::errc ec = std::from_chars(begin, end, d).ec;
        // Too small a magnitude reads as 0; only too large a one is out of range.
        return ec == std::errc() ||
               (ec == std::errc::result_out_of_range && text.find_first_of("eE") != std::string::npos &&
                text.find("-", text.find_first_of("eE")) != std::string::npos);
    }
    if (!text.empty() && text[0] == '-') {
        int64_t i = 0;
        return std::from_chars(begin, end, i).ec == std::errc();
    }
    uint64_t u = 0;
    return std::from_chars(begin, end, u).ec == std::errc();
}

// RapidJSON turns an escaped low surrogate without its high half ("\udc00") into the bytes of
// a surrogate code point; bytes it read from the text itself are checked as UTF-8 already.
bool hasSurrogate(const char* text, rapidjson::SizeType length) {
    for (rapidjson::SizeType i = 0; i + 1 < length; ++i)
        if (static_cast<unsigned char>(text[i]) == 0xED && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0xA0)
            return true;
    return false;
}

// Reads numbers as their texts and stops at the first that does not fit, or at a text that
// is no UTF-8.
struct JsonTextScanner : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, JsonTextScanner> {
    std::string key;
    JsonTextFault fault;
    bool String(const char* text, rapidjson::SizeType length, bool) {
        if (!hasSurrogate(text, length)) return true;
        fault.kind = JsonTextFault::NotUtf8;
        return false;
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        key.assign(text, length);
        return String(text, length, copy);
    }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        if (numberFits(std::string(text, length))) return true;
        fault.kind = JsonTextFault::NumberOutOfRange;
        return false;
    }
};

const std::string kPortRange =
    "must be between " + std::to_string(kMinPort) + " and " + std::to_string(kMaxPort);
constexpr const char* kPortWhole = "must be a whole number";
constexpr const char* kSwitchValues = "must be true, false, yes, on, 1, 0 or empty";

// A text the JSON library reads as the flag it means. The routes read a switch with the
// library's own conversion, which takes "", "0" and "false" in any letter case as off and every
// other text as on; what a text means is what the library's own parser of flag texts gives
// ("yes", "on", "off", "no" and whole numbers too). A text passes when the two agree: "off",
// "no" and "00" would be switched on, "maybe" and "flase" mean nothing. The empty text means off.
bool isSwitchText(const std::string& text) {
    if (text.empty()) return true;
    bool meant = false;
    if (!Poco::NumberParser::tryParseBool(text, meant)) return false;
    try {
        return Poco::Dynamic::Var(text).convert<bool>() == meant;
    } catch (...) {
        return false;
    }
}

constexpr const char* kNotText = "must be a text";

// The modes a rule can be stored, exported and imported with; the rule dispatch runs any other
// text as "1:1", but a configuration file refuses it.
bool isRuleMode(const std::string& mode) {
    for (const char* known : kRuleModes)
        if (mode == known) return true;
    return false;
}

// A destination that rule dispatch runs as code rather than writes to.
bool isInlineScript(const std::string& destination) {
    for (const char* prefix : kInlineScriptPrefixes)
        if (destination.rfind(prefix, 0) == 0) return true;
    return false;
}

bool isListOrObject(const Poco::Dynamic::Var& value) {
    return value.type() == typeid(Poco::JSON::Object::Ptr) || value.type() == typeid(Poco::JSON::Array::Ptr) ||
           value.type() == typeid(Poco::JSON::Object) || value.type() == typeid(Poco::JSON::Array);
}

// The options as the node routes store them: an object in its compact text, a text as it is;
// anything else is refused by the option check of the node's kind.
std::string optionsProblem(const Poco::Dynamic::Var& value) {
    std::size_t size = 0;
    try {
        if (value.isString()) {
            size = value.extract<std::string>().size();
        } else if (value.type() == typeid(Poco::JSON::Object::Ptr)) {
            std::ostringstream text;
            value.extract<Poco::JSON::Object::Ptr>()->stringify(text);
            size = static_cast<std::size_t>(text.tellp());
        }
    } catch (...) {
        return {};
    }
    return size > kMaxValueBytes ? "too long (at most " + std::to_string(kMaxValueBytes) + " bytes)" : std::string();
}

// JSON true or false, any number (0 is off, as the JSON library converts it) or a switch text.
std::string switchProblem(const Poco::Dynamic::Var& value) {
    if (value.isString()) return isSwitchText(value.extract<std::string>()) ? std::string() : kSwitchValues;
    return value.isBoolean() || value.isNumeric() ? std::string() : kSwitchValues;
}

std::string portTextProblem(const std::string& value) {
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) return kPortWhole;
    unsigned long port = 0;
    const std::errc ec = std::from_chars(value.data(), value.data() + value.size(), port).ec;
    return ec == std::errc() && port <= static_cast<unsigned long>(kMaxPort) ? std::string() : kPortRange;
}

std::string portProblem(const Poco::Dynamic::Var& value) {
    if (value.isString()) return portTextProblem(value.extract<std::string>());
    if (!value.isInteger() || value.type() == typeid(bool)) return kPortWhole;
    try {
        const Poco::Int64 port = value.convert<Poco::Int64>();
        return port >= kMinPort && port <= kMaxPort ? std::string() : kPortRange;
    } catch (...) {
        return kPortRange; // an unsigned number past the signed range
    }
}

// The member as the routes read it: a text as it is, anything else in its text form.
std::string memberText(const Poco::Dynamic::Var& value) {
    try {
        return value.isString() ? value.extract<std::string>() : value.convert<std::string>();
    } catch (...) {
        return {};
    }
}

}  // namespace

std::size_t byteLimit(TextKind kind) {
    switch (kind) {
    case TextKind::Host: return kMaxHostBytes;
    case TextKind::DanteName: return kMaxDanteNameBytes;
    case TextKind::Name: return kMaxNameBytes;
    case TextKind::Text: return kMaxTextBytes;
    case TextKind::Cron: return kMaxCronBytes;
    case TextKind::Path: return kMaxPathBytes;
    case TextKind::Value:
    case TextKind::Code:
    case TextKind::Options: return kMaxValueBytes;
    case TextKind::Destination: return kMaxPathBytes; // an inline script is Code (see textProblem)
    case TextKind::RuleMode:
    case TextKind::Port:
    case TextKind::Switch: break;
    }
    return 0;
}

std::string textProblem(const std::string& value, TextKind kind) {
    if (kind == TextKind::Port) return portTextProblem(value);
    if (kind == TextKind::Switch) return isSwitchText(value) ? std::string() : kSwitchValues;
    if (kind == TextKind::RuleMode)
        return value.empty() || isRuleMode(value)
                   ? std::string()
                   : "unknown mode \"" + value + "\" (expected 1:1, string, lua, js or ai)";
    if (kind == TextKind::Destination && isInlineScript(value)) kind = TextKind::Code;
    const std::size_t limit = byteLimit(kind);
    if (value.size() > limit) return "too long (at most " + std::to_string(limit) + " bytes)";
    const char* controls = allowedControls(kind);
    if (controls == nullptr) return {};
    return badCharacters(value, refusesBidi(kind), controls);
}

const char* allowedControls(TextKind kind) {
    if (kind == TextKind::Value || kind == TextKind::Code || kind == TextKind::Options) return nullptr;
    return kind == TextKind::Cron ? kCronFieldSeparators : "";
}

bool refusesBidi(TextKind kind) {
    return allowedControls(kind) != nullptr && kind != TextKind::DanteName;
}

bool emptyRefused(TextRules rules, const std::string& key) {
    for (const TextRule& rule : rules)
        if (key == rule.key) return rule.empty == Empty::Refused;
    return false;
}

bool absentRefused(TextRules rules, const std::string& key) {
    for (const TextRule& rule : rules)
        if (key == rule.key) return rule.absent == Absent::Refused || rule.empty == Empty::Refused;
    return false;
}

bool ruleNeedsName(const std::string& protocol, const std::string& ip, const std::string& path) {
    return protocol == "manual" && ip.empty() && path.rfind("/rule/", 0) == 0;
}

std::string memberRefusal(const std::string& key, TextKind kind, const std::string& problem) {
    if (problem.empty() || kind == TextKind::RuleMode) return problem;
    return key + " " + problem;
}

std::string checkText(const std::string& key, const std::string& value, TextKind kind) {
    return memberRefusal(key, kind, textProblem(value, kind));
}

std::string memberProblem(const Poco::JSON::Object& body, const TextRule& rule) {
    if (!body.has(rule.key)) return {};
    const Poco::Dynamic::Var value = body.get(rule.key);
    if (value.isEmpty()) return {};
    if (rule.kind == TextKind::Port) return portProblem(value);
    if (rule.kind == TextKind::Switch) return switchProblem(value);
    if (rule.kind == TextKind::Options) return optionsProblem(value);
    // A stored value may be any JSON value, bounded in its text form; every other member is a text.
    if (rule.kind != TextKind::Value && isListOrObject(value)) return kNotText;
    return textProblem(memberText(value), rule.kind);
}

std::string checkMembers(const Poco::JSON::Object::Ptr& body, TextRules rules) {
    if (!body) return {};
    for (const TextRule& rule : rules) {
        const std::string problem = memberProblem(*body, rule);
        if (!problem.empty()) return memberRefusal(rule.key, rule.kind, problem);
    }
    return {};
}

JsonTextFault jsonTextFault(const std::string& json) {
    JsonTextScanner scanner;
    rapidjson::Reader reader;
    rapidjson::MemoryStream stream(json.data(), json.size());
    reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag |
                 rapidjson::kParseValidateEncodingFlag | rapidjson::kParseStopWhenDoneFlag>(stream, scanner);
    JsonTextFault fault = scanner.fault;
    switch (reader.GetParseErrorCode()) {
    case rapidjson::kParseErrorStringInvalidEncoding:
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid: fault.kind = JsonTextFault::NotUtf8; break;
    case rapidjson::kParseErrorNumberTooBig: fault.kind = JsonTextFault::NumberOutOfRange; break; // no double holds it
    default: break;
    }
    if (fault.kind == JsonTextFault::NumberOutOfRange) fault.member = scanner.key.empty() ? "number" : scanner.key;
    return fault;
}

std::string memberWithNumberOutOfRange(const std::string& json) {
    const JsonTextFault fault = jsonTextFault(json);
    return fault.kind == JsonTextFault::NumberOutOfRange ? fault.member : std::string();
}

}  // namespace tvq
