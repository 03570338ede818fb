#pragma once
#include <Poco/JSON/Object.h>

#include <optional>
#include <string>
#include <vector>

namespace tvq::nodes {

// obs-websocket 5 messages and the naming rules of OBS paths, without any socket.

// Event categories the node listens to: Config, Scenes, Inputs, Outputs and Ui.
constexpr int kObsEventSubscriptions = 1102;

// Base64 (with '=' fill, no line breaks) of the SHA-256 digest of the text.
std::string sha256Base64(const std::string& text);
// The obs-websocket 5 authentication string for a Hello challenge.
std::string computeObsAuth(const std::string& password, const std::string& salt, const std::string& challenge);

// The Identify answer to a Hello message. Throws Poco::Exception with the reason when the
// Hello is not usable ("OBS: expected Hello", "OBS: server requires authentication, but
// no password configured", ...). A null hello is "OBS: no Hello frame".
Poco::JSON::Object::Ptr obsIdentify(const Poco::JSON::Object::Ptr& hello, const std::string& password,
                                    int eventSubscriptions);
// Throws Poco::Exception unless the message is an Identified (op 2); null means no answer.
void checkObsIdentified(const Poco::JSON::Object::Ptr& message);

// {"op": 6, "d": {"requestType", "requestId", "requestData" (when not null)}}.
Poco::JSON::Object::Ptr buildObsRequest(const std::string& requestType, const std::string& requestId,
                                        const Poco::JSON::Object::Ptr& requestData);

// Members of received messages, read without throwing: the fallback when the member is
// missing or of another type.
std::string obsText(const Poco::JSON::Object::Ptr& object, const std::string& key, const std::string& fallback = {});
bool obsFlag(const Poco::JSON::Object::Ptr& object, const std::string& key, bool fallback);
// A request's data with one member.
Poco::JSON::Object::Ptr obsObject(const std::string& key, const Poco::Dynamic::Var& value);

// "op" read as an integer; nothing when it is missing or not a number.
std::optional<int> readObsOp(const Poco::JSON::Object::Ptr& message);

// Path without "/OBS-Studio" or "/OBS" in front.
std::string stripObsPrefix(const std::string& path);
// The name with every run of white space (ASCII and Unicode spaces) turned into one '-'.
std::string dashedSegment(const std::string& name);

enum class SegmentMatch { Exact = 0, Dashed = 1, Ambiguous = 2, None = 3 };
// Finds the name a path segment stands for: the exact name, or the one name whose dashed
// form equals it. `name` is set for Exact and Dashed only.
SegmentMatch resolveSegment(const std::vector<std::string>& names, const std::string& segment, std::string& name);
// The dashed form of the name when it differs and no other name dashes the same way; else "".
std::string alternateSegment(const std::vector<std::string>& names, const std::string& name);

} // namespace tvq::nodes
