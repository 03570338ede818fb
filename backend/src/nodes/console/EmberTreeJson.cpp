/*
 * Decoded Glow elements become the JSON entries of the parameter tree, and small helpers convert
 * and compare the path texts that go with them. elementToJson picks the entry form by element
 * type; nodes and plain parameters then call appendChildNodes, which calls elementToJson again for
 * each child with the path grown by one number. One optional budget is handed down the whole
 * recursion and limits the entries added through it. The path helpers keep no state and stand
 * apart from the conversion.
 */
#include "nodes/console/EmberTreeJson.h"

#include "nodes/common/SplitPath.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tvq::nodes {

using ember::GlowElement;
using ember::GlowValue;
namespace glow = ember::glow;

// {1, 2, 3} gives "/1/2/3"; the empty path, the root, gives "/".
std::string formatTreePath(const std::vector<int32_t>& path) {
    if (path.empty()) return "/";
    std::string out;
    for (int32_t n : path) out += "/" + std::to_string(n);
    return out;
}

std::string parameterTypeName(const GlowValue& value) {
    switch (value.kind) {
    case GlowValue::Integer: return "integer";
    case GlowValue::Real: return "real";
    case GlowValue::String: return "string";
    case GlowValue::Boolean: return "boolean";
    case GlowValue::Octets: return "octets";
    // Covers a parameter that came without a value of a known kind.
    default: return "param";
    }
}

Poco::JSON::Object::Ptr unknownElementJson(const ember::BerTag& tag) {
    Poco::JSON::Object::Ptr entry = new Poco::JSON::Object;
    // An unrecognised element still shows up in the tree under its tag number, but without a path.
    entry->set("name", "tag(num=" + std::to_string(tag.number) + ")");
    entry->set("type", "unknown");
    return entry;
}

namespace {

std::vector<int32_t> qualifiedPath(const GlowElement& e) {
    std::vector<int32_t> path;
    for (uint32_t n : e.path) path.push_back(static_cast<int32_t>(n));
    return path;
}

// The name falls back from the identifier to the last path number, then to the given text: an
// element without identifier at /1/4 is called "4".
std::string elementName(const GlowElement& e, const std::vector<int32_t>& path, const char* emptyName) {
    if (!e.identifier.empty()) return e.identifier;
    if (!path.empty()) return std::to_string(path.back());
    return emptyName;
}

void addDescription(Poco::JSON::Object::Ptr entry, const GlowElement& e) {
    if (!e.description.empty()) entry->set("description", e.description);
}

Poco::JSON::Object::Ptr nodeEntry(const GlowElement& e, const std::vector<int32_t>& path, EntryBudget* budget) {
    Poco::JSON::Object::Ptr entry = new Poco::JSON::Object;
    entry->set("type", "node");
    entry->set("path", formatTreePath(path));
    entry->set("name", elementName(e, path, "(root)"));
    addDescription(entry, e);
    // A node always gets a "children" array, empty when nothing was delivered for it; a parameter
    // gets one only when it has entries.
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    appendChildNodes(children, &e, path, budget);
    entry->set("children", children);
    return entry;
}

Poco::JSON::Object::Ptr parameterEntry(const GlowElement& e, const std::vector<int32_t>& path, bool withChildren,
                                       EntryBudget* budget) {
    Poco::JSON::Object::Ptr entry = new Poco::JSON::Object;
    entry->set("path", formatTreePath(path));
    entry->set("name", elementName(e, path, "?"));
    const GlowValue& v = e.value;
    switch (v.kind) {
    case GlowValue::Integer: entry->set("value", v.integer); break;
    // JSON has no text for NaN or infinity: such a value is shown without "value"
    case GlowValue::Real: if (std::isfinite(v.real)) entry->set("value", v.real); break;
    case GlowValue::String: entry->set("value", v.text); break;
    case GlowValue::Boolean: entry->set("value", v.boolean); break;
    default: break;
    }
    // The type is set even where the value was left out, so a NaN still reads as "real".
    entry->set("type", parameterTypeName(v));
    // Access 1 is read-only in Ember+, so it gives true, while 3 (read and write) gives false. An
    // element that does not state its access gets no "readonly" key at all.
    if (e.access) entry->set("readonly", *e.access == 1);
    addDescription(entry, e);
    if (withChildren && e.hasChildren && !e.children.empty()) {
        Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
        appendChildNodes(children, &e, path, budget);
        // Checked after the conversion, because the budget may run out or the children may fail,
        // leaving the array empty.
        if (children->size() > 0) entry->set("children", children);
    }
    return entry;
}

Poco::JSON::Object::Ptr namedEntry(const GlowElement& e, const char* type, const char* fallback) {
    Poco::JSON::Object::Ptr entry = new Poco::JSON::Object;
    entry->set("type", type);
    entry->set("path", formatTreePath(qualifiedPath(e)));
    // Unlike nodes and parameters, these fall back to a fixed text, not to their number.
    entry->set("name", e.identifier.empty() ? std::string(fallback) : e.identifier);
    addDescription(entry, e);
    return entry;
}

} // namespace

Poco::JSON::Object::Ptr qualifiedNodeToJson(const GlowElement& e, EntryBudget* budget) {
    return nodeEntry(e, qualifiedPath(e), budget);
}

Poco::JSON::Object::Ptr qualifiedParameterToJson(const GlowElement& e) {
    // Children of a qualified parameter are not converted, so no budget is needed.
    return parameterEntry(e, qualifiedPath(e), false, nullptr);
}

Poco::JSON::Object::Ptr elementToJson(const GlowElement& e, const std::vector<int32_t>& parentPath,
                                      EntryBudget* budget) {
    // Plain elements carry only their own number, so their path is the parent's plus that number:
    // parent {1, 2} and number 5 give /1/2/5. A missing number counts as 0. Qualified elements
    // bring their full path, and parentPath is not used for them.
    auto numbered = [&] {
        std::vector<int32_t> path = parentPath;
        path.push_back(e.number.value_or(0));
        return path;
    };
    switch (e.type) {
    case glow::Node: return nodeEntry(e, numbered(), budget);
    case glow::QualifiedNode: return qualifiedNodeToJson(e, budget);
    case glow::Parameter: return parameterEntry(e, numbered(), true, budget);
    case glow::QualifiedParameter: return qualifiedParameterToJson(e);
    case glow::QualifiedMatrix: {
        Poco::JSON::Object::Ptr entry = namedEntry(e, "matrix", "(matrix)");
        // A matrix is shown with an empty child list; its contents are not converted.
        entry->set("children", Poco::JSON::Array::Ptr(new Poco::JSON::Array));
        return entry;
    }
    case glow::QualifiedFunction: return namedEntry(e, "function", "(function)");
    default: return unknownElementJson(e.tag);
    }
}

void appendChildNodes(Poco::JSON::Array::Ptr array, const GlowElement* container,
                      const std::vector<int32_t>& parentPath, EntryBudget* budget) {
    if (!container) return;
    for (const GlowElement& child : container->children) {
        // One unit is taken per child before it is converted, so a child that then fails has used
        // its unit too. The walk goes depth first: the first child's whole subtree draws on the
        // budget before the second child does. Once it is refused, the remaining siblings are left
        // out. A null budget means no limit.
        if (budget && !budget->take()) return;
        try {
            Poco::JSON::Object::Ptr entry = elementToJson(child, parentPath, budget);
            if (entry) array->add(entry);
        } catch (...) {
            // a child that cannot be shown is left out; its siblings still appear
        }
    }
}

std::vector<int32_t> parseNumericPath(const std::string& text) {
    std::vector<int32_t> out;
    for (const std::string& segment : splitPath(text)) {
        // strtoll sets errno on overflow but does not reset it on success, so a value left from
        // earlier would reject a good number.
        errno = 0;
        char* end = nullptr;
        const long long v = std::strtoll(segment.c_str(), &end, 10);
        // Only a segment that is wholly a number within int32_t is kept; "12a" and "2147483648"
        // are skipped. The others close up, so "/1/x/3" gives {1, 3}.
        if (errno != 0 || end != segment.c_str() + segment.size() || v < std::numeric_limits<int32_t>::min() ||
            v > std::numeric_limits<int32_t>::max())
            continue;
        out.push_back(static_cast<int32_t>(v));
    }
    return out;
}

std::string normalizeKeyName(const std::string& name) {
    std::string out;
    for (char c : name) {
        // Names differing only in case, spaces, tabs, hyphens or underscores compare equal: "MF
        // Keys", "mf-keys" and "MF_KEYS" all become "mfkeys". Only ASCII letters are lowered;
        // other bytes pass unchanged.
        if (c == ' ' || c == '\t' || c == '-' || c == '_') continue;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

bool isMfKeyPath(const std::string& relPath) {
    const std::vector<std::string> segments = splitPath(relPath);
    const std::size_t n = segments.size();
    // The segment between the two can be anything: "Desk/MF Keys/3/Key" matches, with "Key" last
    // and "MF Keys" two places before it. The length test comes first because n - 3 would wrap
    // around on a shorter path.
    return n >= 3 && normalizeKeyName(segments[n - 1]) == "key" && normalizeKeyName(segments[n - 3]) == "mfkeys";
}

// "/Ember+/a/b" gives "/a/b". The result is empty both for a path without the prefix and for
// "/Ember+" alone.
std::string stripEmberPrefix(const std::string& path) {
    static const std::string prefix = "/Ember+";
    if (path.compare(0, prefix.size(), prefix) != 0) return {};
    return path.substr(prefix.size());
}

std::string nameSegment(const std::string& name) {
    std::string out;
    bool inRun = false;
    for (char c : name) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // A run of white space becomes one hyphen, also at either end: "Ch  1" gives "Ch-1"
            // and " A" gives "-A". Hyphens already in the name are kept, so "Ch 1" and "Ch-1" give
            // the same segment.
            if (!inRun) out += '-';
            inRun = true;
        } else {
            out += c;
            inRun = false;
        }
    }
    return out;
}

} // namespace tvq::nodes
