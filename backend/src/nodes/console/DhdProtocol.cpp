/*
 * Builds the requests and takes replies and pushes apart, purely on Poco JSON values and with no
 * state between calls. A push passes through levelsOfUpdate, which digs out the levels,
 * levelChannels, which splits them by channel, and readChannel, which fills the gaps from an
 * earlier record; formatLevelJson then makes the listeners' text. These level readers answer
 * malformed input with null, a fallback or a skipped entry instead of an exception, so one bad
 * member does not cost the others.
 */
#include "nodes/console/DhdProtocol.h"

#include "nodes/common/SplitPath.h"
#include "nodes/common/TreeBuilders.h"

#include <Poco/JSON/Array.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace tvq::nodes {

namespace {

bool isObject(const Poco::Dynamic::Var& value) { return value.type() == typeid(Poco::JSON::Object::Ptr); }

// Null in gives null out, so calls can be nested to walk down several members without a check at
// each step.
Poco::JSON::Object::Ptr objectMember(const Poco::JSON::Object::Ptr& object, const std::string& key) {
    if (object.isNull() || !object->has(key)) return nullptr;
    const Poco::Dynamic::Var value = object->get(key);
    if (!isObject(value)) return nullptr;
    return value.extract<Poco::JSON::Object::Ptr>();
}

// The whole text (after an optional '+') as a number of type T, or nothing.
template <typename T>
std::optional<T> wholeNumber(const std::string& text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars takes a '-' but no '+', so the plus is stepped over here. The second sign
    // check keeps "+-7" from passing as -7; "+7" is 7.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && (*first == '+' || *first == '-')) return std::nullopt;
    }
    if (first == last) return std::nullopt;
    T out{};
    const auto [end, error] = std::from_chars(first, last, out);
    // Both conditions are needed: "12abc" parses without an error but stops at 'a', while a number
    // too large for T reports an error.
    if (error != std::errc() || end != last) return std::nullopt;
    return out;
}

} // namespace

Poco::JSON::Object::Ptr dhdRequest(int64_t msgId, const std::string& method, const std::string& path) {
    Poco::JSON::Object::Ptr request = new Poco::JSON::Object;
    request->set("msgID", msgId);
    request->set("method", method);
    if (!path.empty()) request->set("path", path);
    return request;
}

Poco::JSON::Object::Ptr dhdAuthRequest(int64_t msgId, const std::string& token) {
    Poco::JSON::Object::Ptr request = dhdRequest(msgId, "auth");
    request->set("token", token);
    return request;
}

bool isSuccessReply(const Poco::JSON::Object::Ptr& reply) {
    if (reply.isNull() || !reply->has("success")) return false;
    try {
        const Poco::Dynamic::Var value = reply->get("success");
        if (value.isEmpty()) return false;
        if (isObject(value)) return value.extract<Poco::JSON::Object::Ptr>()->size() > 0;
        if (value.type() == typeid(Poco::JSON::Array::Ptr)) return value.extract<Poco::JSON::Array::Ptr>()->size() > 0;
        return value.convert<bool>();
    } catch (...) {
        return false;
    }
}

std::string replyErrorText(const Poco::JSON::Object::Ptr& reply) {
    try {
        const Poco::JSON::Object::Ptr error = objectMember(reply, "error");
        if (error.isNull()) return {};
        std::string message;
        // Has its own try so that a message that does not convert still leaves the code to report:
        // code 5 alone gives " (code 5)".
        try {
            if (error->has("message")) message = error->get("message").convert<std::string>();
        } catch (...) {
            message.clear();
        }
        const int code = replyErrorCode(reply);
        if (code != 0) return message + " (code " + std::to_string(code) + ")";
        return message;
    } catch (...) {
        return {};
    }
}

// 0 stands for "no usable code", so a core that really sends 0 looks the same. A code sent as the
// text "1203" converts too.
int replyErrorCode(const Poco::JSON::Object::Ptr& reply) {
    try {
        const Poco::JSON::Object::Ptr error = objectMember(reply, "error");
        if (error.isNull() || !error->has("code")) return 0;
        return error->get("code").convert<int>();
    } catch (...) {
        return 0;
    }
}

Poco::Dynamic::Var typedSetPayload(const std::string& value) {
    if (value == "true" || value == "True") return true;
    if (value == "false" || value == "False") return false;
    // Integers are tried first so that "5" stays an integer and large values keep all their
    // digits, which a double would round. "1e3" stops at the 'e' here and becomes the double 1000
    // below, as does an integer beyond 64 bits, with rounding.
    if (auto integer = wholeNumber<int64_t>(value)) return *integer;
    // std::from_chars also reads "inf" and "nan" as doubles; JSON has no such numbers, so those
    // texts stay strings.
    if (auto number = wholeNumber<double>(value); number && std::isfinite(*number)) return *number;
    return value;
}

std::string toDevicePath(const std::string& nodePath) {
    static const char* const kPrefixes[] = {"/audio/", "/control/", "/general/", "/range/"};
    std::size_t earliest = std::string::npos;
    // npos is the largest size_t, so a prefix that is not found never wins the minimum. In
    // "console1/audio/range/x" the matches are at 8 and 14, which gives "/audio/range/x".
    for (const char* prefix : kPrefixes) earliest = std::min(earliest, nodePath.find(prefix));
    if (earliest == std::string::npos) return {};
    return nodePath.substr(earliest);
}

std::optional<std::string> valueAtSegments(const Poco::JSON::Object::Ptr& root,
                                           const std::vector<std::string>& segments) {
    if (root.isNull() || segments.empty()) return std::nullopt;
    Poco::Dynamic::Var current = root;
    for (const auto& segment : segments) {
        // Tested before each step down, so the final value may be of any type while everything
        // above it must be an object.
        if (!isObject(current)) return std::nullopt;
        const auto object = current.extract<Poco::JSON::Object::Ptr>();
        if (object.isNull() || !object->has(segment)) return std::nullopt;
        current = object->get(segment);
    }
    return jsonValueToText(current);
}

Poco::JSON::Object::Ptr wrapAlongPath(const Poco::Dynamic::Var& payload, const std::string& path) {
    const std::vector<std::string> segments = splitPath(path);
    if (segments.empty()) return nullptr;
    Poco::Dynamic::Var current = payload;
    // Built from the inside out: for "/audio/levels" and 5 the first round makes {"levels": 5},
    // the second puts that under "audio". An object payload is shared with the result through its
    // pointer, not copied.
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        Poco::JSON::Object::Ptr wrapper = new Poco::JSON::Object;
        wrapper->set(*it, current);
        current = wrapper;
    }
    // At least one segment was wrapped, so current holds an object here whatever the payload was.
    return current.extract<Poco::JSON::Object::Ptr>();
}

std::string formatLevelJson(int channel, const ChannelLevel& level) {
    // Poco's Object sorts its members by name unless told to keep insertion order, so the order of
    // the set calls does not shape the text.
    Poco::JSON::Object object;
    object.set("channel", channel);
    object.set("correlation", level.correlation);
    object.set("left", level.left);
    object.set("mode", level.mode);
    object.set("name", level.name);
    object.set("right", level.right);
    std::ostringstream out;
    object.stringify(out);
    return out.str();
}

double numberMemberOr(const Poco::JSON::Object::Ptr& object, const std::string& key, double fallback) {
    if (object.isNull() || !object->has(key)) return fallback;
    const Poco::Dynamic::Var value = object->get(key);
    double number = fallback;
    bool read = false;
    // Numbers and texts part ways here: a text may have something after its number, as in " -12.5
    // dB", which reads as -12.5. JSON null makes convert throw and ends in the fallback.
    if (!value.isString()) {
        try {
            number = value.convert<double>();
            read = true;
        } catch (...) {
        }
    } else {
        // A text holding a number, leading blanks allowed, the rest ignored.
        const std::string text = value.extract<std::string>();
        const char* start = text.c_str();
        while (*start == ' ' || *start == '\t' || *start == '\n' || *start == '\r' || *start == '\f' || *start == '\v')
            ++start;
        if (*start == '+') ++start;
        double parsed = 0;
        const auto [end, error] = std::from_chars(start, text.c_str() + text.size(), parsed);
        // "abc" leaves end at start and "1e999" is out of range; both keep the fallback.
        if (error == std::errc() && end != start) {
            number = parsed;
            read = true;
        }
    }
    // A level must stay a JSON number: no NaN or infinity ever reaches a browser.
    if (!read || !std::isfinite(number)) return fallback;
    return number;
}

std::string textMemberOr(const Poco::JSON::Object::Ptr& object, const std::string& key, const std::string& fallback) {
    if (object.isNull() || !object->has(key)) return fallback;
    try {
        const Poco::Dynamic::Var value = object->get(key);
        // Only JSON null counts as absent. An empty text is returned as it is, so a push can clear
        // a channel's name.
        if (value.isEmpty()) return fallback;
        return value.convert<std::string>();
    } catch (...) {
        return fallback;
    }
}

std::optional<int> parseChannelName(const std::string& name) {
    std::size_t at = 0;
    while (at < name.size() && std::isspace(static_cast<unsigned char>(name[at]))) ++at;
    bool negative = false;
    if (at < name.size() && (name[at] == '+' || name[at] == '-')) negative = name[at++] == '-';
    const char* first = name.data() + at;
    const char* last = name.data() + name.size();
    // Read wider than int because the sign is applied afterwards: "-2147483648" is first
    // 2147483648, which no int holds, and only then negated and checked against the int range.
    long long number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc() || end == first) return std::nullopt;
    if (negative) number = -number;
    if (number < INT_MIN || number > INT_MAX) return std::nullopt;
    return static_cast<int>(number);
}

// With a start of left -20 and right -30, {"_left": -10} gives left -10 and right -30. A null
// value gives back the start unchanged.
ChannelLevel readChannel(const Poco::JSON::Object::Ptr& value, const ChannelLevel& start) {
    ChannelLevel level;
    level.left = numberMemberOr(value, "_left", start.left);
    level.right = numberMemberOr(value, "_right", start.right);
    level.correlation = numberMemberOr(value, "_correlation", start.correlation);
    level.name = textMemberOr(value, "_name", start.name);
    level.mode = textMemberOr(value, "_mode", start.mode);
    return level;
}

Poco::JSON::Object::Ptr levelsOfUpdate(const Poco::JSON::Object::Ptr& message) {
    if (message.isNull() || textMemberOr(message, "method", "") != "update") return nullptr;
    return objectMember(objectMember(objectMember(message, "payload"), "audio"), "levels");
}

std::vector<std::pair<int, Poco::JSON::Object::Ptr>> levelChannels(const Poco::JSON::Object::Ptr& levels) {
    std::vector<std::pair<int, Poco::JSON::Object::Ptr>> channels;
    if (levels.isNull()) return channels;
    std::vector<std::string> names;
    levels->getNames(names);
    // Text order, not numeric: "10" comes before "2". Names with the same number are both
    // returned: "+3" sorts before "3", so a caller that stores them in turn ends up with the value
    // of "3".
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        const auto channel = parseChannelName(name);
        if (!channel) continue;
        const Poco::JSON::Object::Ptr value = objectMember(levels, name);
        if (value.isNull()) continue;
        channels.emplace_back(*channel, value);
    }
    return channels;
}

} // namespace tvq::nodes
