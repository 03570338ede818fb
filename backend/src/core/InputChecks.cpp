#include "core/InputChecks.h"

#include <Poco/Dynamic/Var.h>
#include <Poco/TextIterator.h>
#include <Poco/UTF8Encoding.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <charconv>
#include <cstdint>

namespace tvq {

namespace {

bool isControl(int cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Marks and embeddings that make a text show in another order than it is stored.
bool isBidiControl(int cp) {
    return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

// Empty when every code point is valid UTF-8 and passes; else what is wrong.
std::string badCharacters(const std::string& value, bool bidiToo) {
    Poco::UTF8Encoding utf8;
    Poco::TextIterator it(value, utf8);
    const Poco::TextIterator end(value);
    for (; it != end; ++it) {
        const int cp = *it;
        if (cp < 0) return "is not valid UTF-8";
        if (isControl(cp)) return "must not hold control characters";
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

// Reads numbers as their texts and stops at the first that does not fit.
struct NumberRangeFinder : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, NumberRangeFinder> {
    std::string key;
    bool found = false;
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        key.assign(text, length);
        return true;
    }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        if (numberFits(std::string(text, length))) return true;
        found = true;
        return false;
    }
};

// The limit of a text kind; 0 for the kinds that are no free text.
std::size_t byteLimit(TextKind kind) {
    switch (kind) {
    case TextKind::Host: return kMaxHostBytes;
    case TextKind::DanteName: return kMaxDanteNameBytes;
    case TextKind::Name: return kMaxNameBytes;
    case TextKind::Text: return kMaxTextBytes;
    case TextKind::Cron: return kMaxCronBytes;
    case TextKind::Path: return kMaxPathBytes;
    case TextKind::Value: return kMaxValueBytes;
    case TextKind::Port:
    case TextKind::Switch: break;
    }
    return 0;
}

constexpr const char* kPortRange = "must be between 0 and 65535";
constexpr const char* kPortWhole = "must be a whole number";
constexpr const char* kSwitchValues = "must be true, false, 1 or 0";

// The texts a switch takes besides JSON true, false and numbers.
bool isSwitchText(const std::string& text) { return text == "true" || text == "false" || text == "1" || text == "0"; }

// JSON true or false, any number (0 is off, as the JSON library converts it) or one of the
// switch texts; the library would read any other text as on.
std::string switchProblem(const Poco::Dynamic::Var& value) {
    if (value.isString()) return isSwitchText(value.extract<std::string>()) ? std::string() : kSwitchValues;
    return value.isBoolean() || value.isNumeric() ? std::string() : kSwitchValues;
}

std::string portTextProblem(const std::string& value) {
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) return kPortWhole;
    unsigned long port = 0;
    const std::errc ec = std::from_chars(value.data(), value.data() + value.size(), port).ec;
    return ec == std::errc() && port <= 65535 ? std::string() : std::string(kPortRange);
}

std::string portProblem(const Poco::Dynamic::Var& value) {
    if (value.isString()) return portTextProblem(value.extract<std::string>());
    if (!value.isInteger() || value.type() == typeid(bool)) return kPortWhole;
    try {
        const Poco::Int64 port = value.convert<Poco::Int64>();
        return port >= 0 && port <= 65535 ? std::string() : std::string(kPortRange);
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

std::string textProblem(const std::string& value, TextKind kind) {
    if (kind == TextKind::Port) return portTextProblem(value);
    if (kind == TextKind::Switch) return isSwitchText(value) ? std::string() : kSwitchValues;
    const std::size_t limit = byteLimit(kind);
    if (value.size() > limit) return "too long (at most " + std::to_string(limit) + " bytes)";
    if (kind == TextKind::Value) return {};
    return badCharacters(value, kind != TextKind::DanteName);
}

std::string checkText(const std::string& key, const std::string& value, TextKind kind) {
    const std::string problem = textProblem(value, kind);
    return problem.empty() ? std::string() : key + " " + problem;
}

std::string memberProblem(const Poco::JSON::Object& body, const TextRule& rule) {
    if (!body.has(rule.key)) return {};
    const Poco::Dynamic::Var value = body.get(rule.key);
    if (value.isEmpty()) return {};
    if (rule.kind == TextKind::Port) return portProblem(value);
    if (rule.kind == TextKind::Switch) return switchProblem(value);
    return textProblem(memberText(value), rule.kind);
}

std::string checkMembers(const Poco::JSON::Object::Ptr& body, TextRules rules) {
    if (!body) return {};
    for (const TextRule& rule : rules) {
        const std::string problem = memberProblem(*body, rule);
        if (!problem.empty()) return std::string(rule.key) + " " + problem;
    }
    return {};
}

std::string memberWithNumberOutOfRange(const std::string& json) {
    NumberRangeFinder finder;
    rapidjson::Reader reader;
    rapidjson::StringStream stream(json.c_str());
    reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag |
                 rapidjson::kParseStopWhenDoneFlag>(stream, finder);
    // The reader itself stops at an exponent no double holds.
    if (!finder.found && reader.GetParseErrorCode() != rapidjson::kParseErrorNumberTooBig) return {};
    return finder.key.empty() ? std::string("number") : finder.key;
}

}  // namespace tvq
