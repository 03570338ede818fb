#pragma once
// Shared by the D&R console node tests: output frames and tree lookups.
#include "core/INode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tvq::test {

// The output report a command goes out as: report id 0, the command, zeros to the payload size.
inline std::vector<uint8_t> outputFrame(std::vector<uint8_t> command, std::size_t payloadBytes) {
    std::vector<uint8_t> frame(payloadBytes + 1, 0);
    for (std::size_t i = 0; i < command.size(); ++i) frame[i + 1] = command[i];
    return frame;
}

// The entry named `name` in a tree's children array (a folder, or a leaf), null when there
// is none. A leaf and a folder may share a name ("state").
inline Poco::JSON::Object::Ptr child(Poco::JSON::Array::Ptr children, const std::string& name, bool folder) {
    for (std::size_t i = 0; i < children->size(); ++i) {
        Poco::JSON::Object::Ptr entry = children->getObject(static_cast<unsigned>(i));
        if (entry->getValue<std::string>("name") == name && entry->has("children") == folder) return entry;
    }
    return nullptr;
}

// The value of the leaf at a "/"-separated path below the node's device object, "<missing>"
// when there is none.
inline std::string treeValue(INode& node, const std::string& path) {
    Poco::JSON::Array::Ptr children = node.tree()->getObject(0)->getArray("children");
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        const bool last = slash == std::string::npos;
        Poco::JSON::Object::Ptr entry = child(children, path.substr(start, slash - start), !last);
        if (!entry) return "<missing>";
        if (last) return entry->getValue<std::string>("value");
        children = entry->getArray("children");
        start = slash + 1;
    }
}

} // namespace tvq::test
