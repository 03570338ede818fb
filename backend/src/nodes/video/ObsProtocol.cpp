/*
 * Builds and checks the obs-websocket messages of the handshake and of requests, and maps scene or
 * input names to path segments and back. In the handshake the server's Hello goes into
 * obsIdentify, which answers a challenge through computeObsAuth, and the reply to that is judged
 * by checkObsIdentified. Handshake errors are thrown, while the small readers fall back to a
 * default, so an odd member in a received message does not raise an exception. For paths,
 * dashedSegment defines the alternative spelling that both resolveSegment and alternateSegment
 * rely on, so a change there affects both directions.
 */
#include "nodes/video/ObsProtocol.h"

#include <Poco/Base64Encoder.h>
#include <Poco/Exception.h>
#include <Poco/SHA2Engine.h>

#include <sstream>

namespace tvq::nodes {

namespace {

// A null object, a missing key and a value that does not convert to int all end in the fallback.
int intOr(const Poco::JSON::Object::Ptr& object, const std::string& key, int fallback) {
    try {
        if (object && object->has(key)) return object->getValue<int>(key);
    } catch (...) {
    }
    return fallback;
}

// Byte length of the white-space character at `at`, 0 when there is none.
std::size_t spaceLength(const std::string& s, std::size_t at) {
    // Reads past the end give 0, which matches no byte tested below, so a sequence cut off at the
    // end of the text is not taken for a space.
    const auto b = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    const unsigned c0 = b(at);
    if ((c0 >= 0x09 && c0 <= 0x0D) || c0 == 0x20) return 1;
    if (c0 == 0xC2 && b(at + 1) == 0xA0) return 2;
    if (at + 2 >= s.size()) return 0;
    const unsigned c1 = b(at + 1), c2 = b(at + 2);
    if (c0 == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;
    if (c0 == 0xE2 && c1 == 0x80 && ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) return 3;
    if (c0 == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;
    if (c0 == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;
    if (c0 == 0xEF && c1 == 0xBB && c2 == 0xBF) return 3;
    return 0;
}

} // namespace

// getValue converts instead of checking the type, so a number 5 comes back as the text "5".
std::string obsText(const Poco::JSON::Object::Ptr& object, const std::string& key, const std::string& fallback) {
    try {
        if (object && object->has(key)) return object->getValue<std::string>(key);
    } catch (...) {
    }
    return fallback;
}

// Conversion applies here too: a number 1 reads as true.
bool obsFlag(const Poco::JSON::Object::Ptr& object, const std::string& key, bool fallback) {
    try {
        if (object && object->has(key)) return object->getValue<bool>(key);
    } catch (...) {
    }
    return fallback;
}

Poco::JSON::Object::Ptr obsObject(const std::string& key, const Poco::Dynamic::Var& value) {
    Poco::JSON::Object::Ptr object = new Poco::JSON::Object;
    object->set(key, value);
    return object;
}

std::string sha256Base64(const std::string& text) {
    Poco::SHA2Engine engine(Poco::SHA2Engine::SHA_256);
    engine.update(text);
    const Poco::DigestEngine::Digest& digest = engine.digest();
    std::ostringstream out;
    Poco::Base64Encoder encoder(out);
    encoder.rdbuf()->setLineLength(0);
    encoder.write(reinterpret_cast<const char*>(digest.data()), static_cast<std::streamsize>(digest.size()));
    // close() writes the last, incomplete group. A digest has 32 bytes, which is ten groups of 3
    // and 2 bytes left over; without this call those would be missing from the 44 characters.
    encoder.close();
    return out.str();
}

// The inner result enters the second hash as Base64 text, not as raw digest bytes, and the salt
// and the challenge are each appended behind. The server computes the same, so any other order
// fails.
std::string computeObsAuth(const std::string& password, const std::string& salt, const std::string& challenge) {
    return sha256Base64(sha256Base64(password + salt) + challenge);
}

Poco::JSON::Object::Ptr obsIdentify(const Poco::JSON::Object::Ptr& hello, const std::string& password,
                                    int eventSubscriptions) {
    if (!hello) throw Poco::Exception("OBS: no Hello frame");
    // A missing op reads as 0 and therefore passes as a Hello; the 'd' object is still required.
    if (intOr(hello, "op", 0) != 0) throw Poco::Exception("OBS: expected Hello");
    Poco::JSON::Object::Ptr d;
    try {
        d = hello->getObject("d");
    } catch (...) {
    }
    if (!d) throw Poco::Exception("OBS: Hello frame missing 'd' object");
    // The server's own version is sent back, or 1 when it names none.
    const int rpcVersion = intOr(d, "rpcVersion", 1);
    std::string authentication;
    // Without a challenge the password is not used and the answer carries no authentication
    // member.
    if (d->has("authentication")) {
        if (password.empty()) throw Poco::Exception("OBS: server requires authentication, but no password configured");
        Poco::JSON::Object::Ptr challenge;
        try {
            challenge = d->getObject("authentication");
        } catch (...) {
        }
        if (!challenge) throw Poco::Exception("OBS: malformed authentication challenge (not an object)");
        const std::string text = obsText(challenge, "challenge");
        const std::string salt = obsText(challenge, "salt");
        if (text.empty() || salt.empty()) throw Poco::Exception("OBS: malformed authentication challenge");
        authentication = computeObsAuth(password, salt, text);
    }
    Poco::JSON::Object::Ptr identify = new Poco::JSON::Object;
    Poco::JSON::Object::Ptr data = new Poco::JSON::Object;
    data->set("rpcVersion", rpcVersion);
    data->set("eventSubscriptions", eventSubscriptions);
    if (!authentication.empty()) data->set("authentication", authentication);
    identify->set("op", 1);
    identify->set("d", data);
    return identify;
}

void checkObsIdentified(const Poco::JSON::Object::Ptr& message) {
    if (!message) throw Poco::Exception("OBS: no Identified frame (auth rejected?)");
    // The fallback 0 differs from 2, so a message without op counts as rejected.
    if (intOr(message, "op", 0) != 2) throw Poco::Exception("OBS: handshake rejected");
}

// The response carries the same requestId, so ids of requests still open must differ. requestData
// is stored by pointer: a later change to it would show in the request.
Poco::JSON::Object::Ptr buildObsRequest(const std::string& requestType, const std::string& requestId,
                                        const Poco::JSON::Object::Ptr& requestData) {
    Poco::JSON::Object::Ptr d = new Poco::JSON::Object;
    d->set("requestType", requestType);
    d->set("requestId", requestId);
    if (requestData) d->set("requestData", requestData);
    Poco::JSON::Object::Ptr request = new Poco::JSON::Object;
    request->set("op", 6);
    request->set("d", d);
    return request;
}

// Unlike intOr, this keeps a missing op apart from op 0, which is the Hello.
std::optional<int> readObsOp(const Poco::JSON::Object::Ptr& message) {
    try {
        if (message && message->has("op")) return message->getValue<int>("op");
    } catch (...) {
    }
    return std::nullopt;
}

std::string stripObsPrefix(const std::string& path) {
    // The longer prefix has to be tested first, otherwise "/OBS-Studio/recording" would become
    // "-Studio/recording" instead of "/recording".
    if (path.rfind("/OBS-Studio", 0) == 0) return path.substr(11);
    if (path.rfind("/OBS", 0) == 0) return path.substr(4);
    return path;
}

std::string dashedSegment(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    std::size_t i = 0;
    while (i < name.size()) {
        std::size_t n = spaceLength(name, i);
        if (n == 0) {
            out += name[i++];
            continue;
        }
        // Swallows the whole run, mixed kinds of space included, before one dash is written:
        // "Cam", two spaces and "1" give "Cam-1".
        while (n > 0) {
            i += n;
            n = spaceLength(name, i);
        }
        out += '-';
    }
    return out;
}

SegmentMatch resolveSegment(const std::vector<std::string>& names, const std::string& segment, std::string& name) {
    if (names.empty()) return SegmentMatch::None;
    // A full pass for the exact name comes first, so with both "A B" and "A-B" in the list the
    // segment "A-B" means the second and is not ambiguous.
    for (const auto& candidate : names)
        if (candidate == segment) {
            name = segment;
            return SegmentMatch::Exact;
        }
    const std::string* found = nullptr;
    int count = 0;
    for (const auto& candidate : names)
        if (dashedSegment(candidate) == segment) {
            found = &candidate;
            ++count;
        }
    if (count == 0) return SegmentMatch::None;
    // Choosing one of several would address the wrong scene or input, so name is left untouched.
    if (count > 1) return SegmentMatch::Ambiguous;
    name = *found;
    return SegmentMatch::Dashed;
}

// With distinct names, a non-empty result given to resolveSegment leads back to this name. Beside
// "A-B", the name "A B" gets no alternative, since the segment would select the other one.
std::string alternateSegment(const std::vector<std::string>& names, const std::string& name) {
    const std::string dashed = dashedSegment(name);
    if (dashed == name) return {};
    for (const auto& other : names)
        if (other != name && dashedSegment(other) == dashed) return {};
    return dashed;
}

} // namespace tvq::nodes
