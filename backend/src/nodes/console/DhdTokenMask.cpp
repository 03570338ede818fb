#include "nodes/console/DhdTokenMask.h"

#include "core/OutsideJson.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/UTF8String.h>

#include <cctype>
#include <set>

namespace tvq::nodes {

namespace {

// Deep enough for any console answer; a deeper one is masked down to here.
constexpr int kMaxDepth = 32;

void collectTokenMembers(const Poco::Dynamic::Var& value, int depth, std::set<std::string>& out) {
    if (depth > kMaxDepth || value.isEmpty()) return;
    if (value.type() == typeid(Poco::JSON::Object::Ptr)) {
        const auto object = value.extract<Poco::JSON::Object::Ptr>();
        if (!object) return;
        for (const auto& [key, member] : *object) {
            if (key == "token" && !member.isEmpty() && !member.isArray() &&
                member.type() != typeid(Poco::JSON::Object::Ptr))
                out.insert(member.convert<std::string>());
            else collectTokenMembers(member, depth + 1, out);
        }
    } else if (value.type() == typeid(Poco::JSON::Array::Ptr)) {
        const auto array = value.extract<Poco::JSON::Array::Ptr>();
        if (!array) return;
        for (const auto& element : *array) collectTokenMembers(element, depth + 1, out);
    }
}

// The "token" members of the text read as JSON; none when it is not JSON.
std::set<std::string> tokenMembers(const std::string& text) {
    std::set<std::string> out;
    try {
        collectTokenMembers(parseOutsideJson(text), 0, out);
    } catch (...) {
    }
    return out;
}

bool wordByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || std::isalnum(byte) || c == '_';
}

// Every occurrence of secret that no word byte touches on either side.
void maskWhole(std::string& text, const std::string& secret) {
    if (secret.empty()) return;
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 1)) {
        const std::size_t end = at + secret.size();
        const bool startsWhole = at == 0 || !wordByte(text[at - 1]) || !wordByte(secret.front());
        const bool endsWhole = end == text.size() || !wordByte(text[end]) || !wordByte(secret.back());
        if (startsWhole && endsWhole) text.replace(at, secret.size(), std::string(secret.size(), '*'));
    }
}

} // namespace

std::string maskDhdToken(const std::string& text, const std::string& token) {
    std::set<std::string> secrets = tokenMembers(text);
    if (!token.empty()) secrets.insert(token);
    std::string out = text;
    for (const std::string& secret : secrets) {
        maskWhole(out, secret);
        const std::string escaped = Poco::UTF8::escape(secret); // as it stands inside a JSON text
        if (escaped != secret) maskWhole(out, escaped);
    }
    return out;
}

} // namespace tvq::nodes
