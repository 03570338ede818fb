#include "api/InputChecks.h"

#include "service/JsonFields.h"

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

}  // namespace

std::string checkText(const std::string& key, const std::string& value, TextKind kind) {
    const std::size_t limit = kind == TextKind::Host ? kMaxHostBytes : kMaxDanteNameBytes;
    if (value.size() > limit) return key + " too long (at most " + std::to_string(limit) + " bytes)";
    const std::string bad = badCharacters(value, kind == TextKind::Host);
    return bad.empty() ? std::string() : key + " " + bad;
}

std::string checkMembers(const Poco::JSON::Object::Ptr& body, std::initializer_list<TextRule> rules) {
    if (!body) return {};
    for (const TextRule& rule : rules) {
        if (!body->has(rule.key)) continue;
        std::string error = checkText(rule.key, jsonStringOr(body, rule.key, ""), rule.kind);
        if (!error.empty()) return error;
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
