/*
 * Builds the JSON trees that nodes show, one small Poco object per entry. The add functions append
 * through the shared pointer they are handed, so the caller's own array grows and must not be
 * null. Folders and devices keep the pointer to their children rather than a copy, so entries
 * added to that array later still appear in the tree. The last two functions shorten text and turn
 * parsed JSON into text.
 */
#include "nodes/common/TreeBuilders.h"

#include "core/Utf8Cut.h"

#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Stringifier.h>

#include <sstream>

namespace tvq::nodes {

void addLeaf(Poco::JSON::Array::Ptr children, const std::string& name, const std::string& type,
             const std::string& value, bool readonly) {
    Poco::JSON::Object::Ptr leaf = new Poco::JSON::Object;
    leaf->set("name", name);
    leaf->set("type", type);
    leaf->set("value", value);
    // The key is absent, not false, on other leaves, so a reader must take a missing key as false.
    if (readonly) leaf->set("readonly", true);
    children->add(leaf);
}

void addIntegerLeaf(Poco::JSON::Array::Ptr children, const std::string& name, int64_t value, bool readonly) {
    Poco::JSON::Object::Ptr leaf = new Poco::JSON::Object;
    leaf->set("name", name);
    leaf->set("type", "integer");
    // Stored as Poco's 64-bit integer rather than as text, so the JSON carries a bare number.
    leaf->set("value", static_cast<Poco::Int64>(value));
    if (readonly) leaf->set("readonly", true);
    children->add(leaf);
}

// Both pointers must be non-null, since strings are built from them.
void addDescribedLeaf(Poco::JSON::Array::Ptr children, const char* name, const char* description) {
    Poco::JSON::Object::Ptr leaf = new Poco::JSON::Object;
    leaf->set("name", std::string(name));
    leaf->set("type", "string");
    leaf->set("description", std::string(description));
    children->add(leaf);
}

void addFolder(Poco::JSON::Array::Ptr children, const std::string& name, Poco::JSON::Array::Ptr folderChildren) {
    Poco::JSON::Object::Ptr folder = new Poco::JSON::Object;
    folder->set("name", name);
    folder->set("type", "folder");
    folder->set("children", folderChildren);
    children->add(folder);
}

void addFunctionLeaf(Poco::JSON::Array::Ptr children, const std::string& name, const std::string& path,
                     const std::string& description) {
    Poco::JSON::Object::Ptr leaf = new Poco::JSON::Object;
    leaf->set("name", name);
    leaf->set("type", "function");
    leaf->set("path", path);
    leaf->set("description", description);
    children->add(leaf);
}

void addErrorLeaf(Poco::JSON::Array::Ptr children, const std::string& text) {
    Poco::JSON::Object::Ptr leaf = new Poco::JSON::Object;
    leaf->set("name", text);
    leaf->set("type", "error");
    children->add(leaf);
}

void addNoticeLeaf(Poco::JSON::Array::Ptr children, const std::string& text) {
    if (text.empty()) return;
    Poco::JSON::Object::Ptr leaf = new Poco::JSON::Object;
    leaf->set("name", text);
    leaf->set("type", "info");
    children->add(leaf);
}

void addEarlierReadLeaf(Poco::JSON::Array::Ptr children, const Poco::Timestamp& readAt) {
    addNoticeLeaf(children, "earlier answer, read at " +
                                Poco::DateTimeFormatter::format(readAt, Poco::DateTimeFormat::ISO8601_FORMAT) +
                                "; a new read is under way");
}

Poco::JSON::Array::Ptr deviceTree(const std::string& name, Poco::JSON::Array::Ptr children) {
    Poco::JSON::Object::Ptr device = new Poco::JSON::Object;
    device->set("name", name);
    // TreeReadGate looks for this type together with a children array to place its note inside the
    // device; if no root has both, the note lands at the root.
    device->set("type", "device");
    device->set("children", children);
    Poco::JSON::Array::Ptr roots = new Poco::JSON::Array;
    roots->add(device);
    return roots;
}

std::string truncateForDisplay(const std::string& text) {
    constexpr std::size_t kMax = 1024;
    if (text.size() <= kMax) return text;
    // If a two-byte character starts at offset 1023, the cut falls to 1023 and the result has 1026
    // bytes, because the ellipsis adds three.
    return text.substr(0, utf8CutLength(text, kMax)) + "\xE2\x80\xA6";
}

std::string jsonValueToText(const Poco::Dynamic::Var& value) {
    try {
        if (value.isEmpty()) return {};
        // A Var can hold a container by pointer or by value and the types are compared exactly, so
        // each form is named.
        if (value.type() == typeid(Poco::JSON::Object::Ptr) || value.type() == typeid(Poco::JSON::Array::Ptr) ||
            value.type() == typeid(Poco::JSON::Object) || value.type() == typeid(Poco::JSON::Array)) {
            std::ostringstream out;
            Poco::JSON::Stringifier::stringify(value, out, 0, -1, Poco::JSON_WRAP_STRINGS);
            return out.str();
        }
        // A string comes out without quotes here, unlike one inside a stringified container.
        return value.convert<std::string>();
    } catch (...) {
        return {};
    }
}

} // namespace tvq::nodes
