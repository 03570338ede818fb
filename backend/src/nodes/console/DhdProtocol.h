#pragma once
#include <Poco/Dynamic/Var.h>
#include <Poco/JSON/Object.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tvq::nodes {

// The DHD Control API's messages, without any socket: one JSON object per WebSocket text
// message. Requests carry "msgID", "method" and either "token" (auth) or "path"
// ("get", "subscribe", "unsubscribe", "set" with "payload"). Replies echo "msgID" and
// carry "success", "payload" or "error" {"message", "code"}; pushes have "method"
// "update" and the changed subtree in "payload".

// {"msgID": msgId, "method": method} plus "path" when not empty.
Poco::JSON::Object::Ptr dhdRequest(int64_t msgId, const std::string& method, const std::string& path = {});
// {"msgID": msgId, "method": "auth", "token": token}; the token exactly as configured.
Poco::JSON::Object::Ptr dhdAuthRequest(int64_t msgId, const std::string& token);

// Whether "success" converts to true: JSON true, a non-zero number, a text other than
// "", "0" and "false" (any case), a non-empty object or array. Null replies, a missing
// member, JSON null and anything unconvertible are failures.
bool isSuccessReply(const Poco::JSON::Object::Ptr& reply);
// "message (code N)" from the reply's "error" object, the bare message when the code is
// 0 or missing, "" without an "error" object. Never throws.
std::string replyErrorText(const Poco::JSON::Object::Ptr& reply);
// "error"."code" as an integer; 0 when there is none or it does not convert.
int replyErrorCode(const Poco::JSON::Object::Ptr& reply);

// The payload of a "set" for a value text: "true"/"True" and "false"/"False" are
// booleans; a text that is wholly a decimal integer fitting 64 bits is that integer;
// one that is wholly a finite decimal number is that number; anything else is sent as a
// JSON string, so "12abc" is never 12 and "0.75" is never 0.
Poco::Dynamic::Var typedSetPayload(const std::string& value);

// The device path inside a node path: from the earliest of "/audio/", "/control/",
// "/general/" and "/range/" to the end; "" when the path holds none of them.
std::string toDevicePath(const std::string& nodePath);

// The value at `segments` below `root` (each step an object member), as
// jsonValueToText gives it; nothing when a step is missing or not an object.
std::optional<std::string> valueAtSegments(const Poco::JSON::Object::Ptr& root,
                                           const std::vector<std::string>& segments);
// The payload put back where `path` says it lies: "/audio/levels" and 5 give
// {"audio": {"levels": 5}}. Null when the path has no segment.
Poco::JSON::Object::Ptr wrapAlongPath(const Poco::Dynamic::Var& payload, const std::string& path);

// One level meter channel as the console reports it.
struct ChannelLevel {
    double left = -125.0;
    double right = -125.0;
    double correlation = 0.0;
    std::string name;
    std::string mode;
};

// {"channel","correlation","left","mode","name","right"}, compact, names sorted.
std::string formatLevelJson(int channel, const ChannelLevel& level);

// The member as a double: a number, or a text starting with one; `fallback` when the
// object is null, the member is missing, or no finite number can be read.
double numberMemberOr(const Poco::JSON::Object::Ptr& object, const std::string& key, double fallback);
// The member as text; `fallback` when missing or unconvertible.
std::string textMemberOr(const Poco::JSON::Object::Ptr& object, const std::string& key, const std::string& fallback);

// A levels object member name as a channel number: a decimal integer with optional
// leading blanks and sign, anything after the digits ignored ("+3", "3a" are 3);
// nothing when there are no digits or the number does not fit an int.
std::optional<int> parseChannelName(const std::string& name);

// The channel record read from a levels member, each field falling back to `start`'s.
ChannelLevel readChannel(const Poco::JSON::Object::Ptr& value, const ChannelLevel& start);

// The levels object of a live push: "payload" -> "audio" -> "levels" of a message whose
// "method" is "update"; null for any other message.
Poco::JSON::Object::Ptr levelsOfUpdate(const Poco::JSON::Object::Ptr& message);

// The channels of a levels object in ascending member-name order, each with its number
// and member value. Names that are no channel number and values that are no object are
// skipped one by one.
std::vector<std::pair<int, Poco::JSON::Object::Ptr>> levelChannels(const Poco::JSON::Object::Ptr& levels);

} // namespace tvq::nodes
