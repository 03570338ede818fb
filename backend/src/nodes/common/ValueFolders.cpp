/*
 * Turns a list of values into a folder of numbered leaves. Both public functions go through one
 * template and differ only in the type name and in how an item becomes a JSON value. An empty list
 * still appends its folder, with no children.
 */
#include "nodes/common/ValueFolders.h"

#include <Poco/JSON/Object.h>

namespace tvq::nodes {

namespace {

template <typename T, typename ToValue>
void addFolderOf(Poco::JSON::Array::Ptr children, const std::string& name, const std::string& path,
                 const std::vector<T>& items, const char* type, ToValue toValue) {
    Poco::JSON::Array::Ptr leaves = new Poco::JSON::Array;
    for (std::size_t i = 0; i < items.size(); ++i) {
        Poco::JSON::Object::Ptr leaf = new Poco::JSON::Object;
        leaf->set("name", std::to_string(i));
        leaf->set("type", type);
        leaf->set("value", toValue(items[i]));
        // Item 3 under the path "a/b" gets "a/b/3", the same index as its name.
        leaf->set("path", path + "/" + std::to_string(i));
        leaves->add(leaf);
    }
    Poco::JSON::Object::Ptr folder = new Poco::JSON::Object;
    folder->set("name", name);
    folder->set("type", "folder");
    folder->set("children", leaves);
    children->add(folder);
}

} // namespace

void addIntegerFolder(Poco::JSON::Array::Ptr children, const std::string& name, const std::string& path,
                      const std::vector<uint16_t>& values) {
    // Widened to int, so 65535 stays 65535 and does not turn negative.
    addFolderOf(children, name, path, values, "integer", [](uint16_t v) { return static_cast<int>(v); });
}

void addBooleanFolder(Poco::JSON::Array::Ptr children, const std::string& name, const std::string& path,
                      const std::vector<uint8_t>& bits) {
    // Any non-zero byte counts as true, not just 1.
    addFolderOf(children, name, path, bits, "boolean", [](uint8_t b) { return b != 0; });
}

} // namespace tvq::nodes
