/*
 * Turns decoded Glow trees into pairs of path and text, and turns command and set requests into
 * S101 frames. Reading goes through collectParameterValues, which builds each path while walking
 * down. Requests go the other way: buildCommandFrame and buildSetFrame make a GlowElement, wrap it
 * in a root collection, encode it and frame the bytes. The functions share no state.
 */
#include "nodes/console/ember/GlowRequests.h"

#include "nodes/console/ember/S101.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <sstream>

namespace tvq::nodes::ember {

std::string formatOidPath(const OidPath& path) {
    std::string out;
    for (int32_t n : path) out += "/" + std::to_string(n);
    return out;
}

std::string formatObjectIdentifier(const std::vector<uint32_t>& oid) {
    std::string out;
    for (uint32_t n : oid) out += "/" + std::to_string(n);
    return out;
}

OidPath oidToPath(const std::vector<uint32_t>& oid) {
    OidPath path;
    path.reserve(oid.size());
    for (uint32_t n : oid) path.push_back(static_cast<int32_t>(n));
    return path;
}

OidPath parentPath(const OidPath& path) {
    // A top-level path such as {1} is returned unchanged, as is an empty one, so repeated calls
    // stop at the top element instead of reaching the empty path.
    if (path.size() <= 1) return path;
    return OidPath(path.begin(), path.end() - 1);
}

int glowTypeOf(const GlowElement& element) { return element.type; }

bool glowValueToText(const GlowElement& parameter, std::string& text) {
    const GlowValue& v = parameter.value;
    switch (v.kind) {
    case GlowValue::Integer: text = std::to_string(v.integer); return true;
    case GlowValue::Real: {
        std::ostringstream s;
        // The classic locale keeps the decimal point a dot whatever the global locale is;
        // parseReal reads with the same one.
        s.imbue(std::locale::classic());
        s << v.real;
        text = s.str();
        return true;
    }
    case GlowValue::String: text = v.text; return true;
    case GlowValue::Boolean: text = v.boolean ? "true" : "false"; return true;
    // None, Octets and Null leave text untouched, and collectParameterValues then adds no entry.
    default: return false;
    }
}

// parent is the path of the element holding e. Node 1 with Parameter 2 of integer value 5 adds the
// pair /1/2 and 5. A qualified element carries its full path and ignores parent; a container
// passes parent on, as it has no number of its own.
void collectParameterValues(const GlowElement& e, const OidPath& parent,
                            std::vector<std::pair<std::string, std::string>>& out) {
    auto visitChildren = [&](const OidPath& path) {
        for (const GlowElement& child : e.children) {
            try {
                collectParameterValues(child, path, out);
            } catch (...) {
                // one bad child does not end the walk
            }
        }
    };
    std::string text;
    switch (glowTypeOf(e)) {
    case glow::QualifiedParameter:
        if (glowValueToText(e, text)) out.emplace_back(formatObjectIdentifier(e.path), text);
        return;
    case glow::Parameter: {
        if (!e.number) return;
        OidPath path = parent;
        path.push_back(*e.number);
        if (glowValueToText(e, text)) out.emplace_back(formatOidPath(path), text);
        visitChildren(path);
        return;
    }
    case glow::Node: {
        if (!e.number) return;
        OidPath path = parent;
        path.push_back(*e.number);
        visitChildren(path);
        return;
    }
    case glow::QualifiedNode:
        visitChildren(oidToPath(e.path));
        return;
    default:
        if (e.isContainer()) visitChildren(parent);
        return;
    }
}

std::vector<uint8_t> encodeGlow(const GlowElement& rootCollection) { return encodeGlowRoot(rootCollection); }

namespace {

GlowElement rootCollectionWith(GlowElement element) {
    GlowElement root;
    root.type = glow::RootElementCollection;
    root.children.push_back(std::move(element));
    return root;
}

std::vector<uint32_t> toOid(const OidPath& path) {
    std::vector<uint32_t> oid;
    for (int32_t n : path) oid.push_back(static_cast<uint32_t>(n));
    return oid;
}

std::string trimmed(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    const auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

int32_t parseInteger(const std::string& valueText) {
    const std::string t = trimmed(valueText);
    if (t == "true") return 1;
    if (t == "false") return 0;
    if (!t.empty()) {
        // strtoll sets errno on overflow but does not clear it, so an old error would otherwise
        // refuse a good number. Comparing end with the end of the text refuses input such as
        // 12abc.
        errno = 0;
        char* end = nullptr;
        const long long v = std::strtoll(t.c_str(), &end, 10);
        if (errno == 0 && end == t.c_str() + t.size() && v >= std::numeric_limits<int32_t>::min() &&
            v <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(v);
    }
    throw EmberValueError("'" + valueText + "' is not a 32-bit integer");
}

double parseReal(const std::string& valueText) {
    const std::string t = trimmed(valueText);
    if (!t.empty()) {
        std::istringstream in(t);
        in.imbue(std::locale::classic());
        double v = 0;
        in >> v;
        // fail is tested before peek, because peek at the end of the stream can set the fail bit
        // itself. The peek refuses leftovers: 1,5 reads as 1 and stops at the comma.
        if (!in.fail() && in.peek() == std::char_traits<char>::eof() && std::isfinite(v)) return v;
    }
    throw EmberValueError("'" + valueText + "' is not a real number");
}

} // namespace

// Type names match in either case. Bad integers and reals throw EmberValueError, while an unknown
// type is sent as a string with its spaces kept.
GlowValue setValueFor(const std::string& typeText, const std::string& valueText) {
    const std::string type = lowerAscii(typeText);
    if (type == "integer") return GlowValue::ofInteger(parseInteger(valueText));
    if (type == "real") return GlowValue::ofReal(parseReal(valueText));
    if (type == "bool" || type == "boolean")
        return GlowValue::ofBoolean(valueText == "true" || valueText == "True" || valueText == "1");
    return GlowValue::ofString(valueText);
}

std::vector<uint8_t> buildCommandFrame(const OidPath& path, int command) {
    GlowElement cmd;
    cmd.type = glow::Command;
    cmd.number = command;
    cmd.dirFieldMask = -1;
    GlowElement root;
    if (path.empty()) {
        root = rootCollectionWith(std::move(cmd));
    } else {
        GlowElement node;
        node.type = glow::QualifiedNode;
        node.path = toOid(path);
        // encodeGlowElement writes children only when this is set; without it the command would be
        // dropped from the frame.
        node.hasChildren = true;
        node.children.push_back(std::move(cmd));
        root = rootCollectionWith(std::move(node));
    }
    const std::vector<uint8_t> payload = encodeGlow(root);
    return encodeS101Frame(payload.data(), payload.size());
}

std::vector<uint8_t> buildSetFrame(const OidPath& path, const std::string& typeText, const std::string& valueText) {
    GlowElement parameter;
    parameter.type = glow::QualifiedParameter;
    parameter.path = toOid(path);
    // Runs before any encoding, so text that does not fit an integer or real type throws and no
    // frame is made.
    parameter.value = setValueFor(typeText, valueText);
    const std::vector<uint8_t> payload = encodeGlow(rootCollectionWith(std::move(parameter)));
    return encodeS101Frame(payload.data(), payload.size());
}

} // namespace tvq::nodes::ember
