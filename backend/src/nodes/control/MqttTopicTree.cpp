#include "nodes/control/MqttTopicTree.h"

#include "nodes/common/SplitPath.h"

#include <Poco/JSON/Object.h>

namespace tvq::nodes {

namespace {

struct MqttTopicNode {
    std::string name;
    std::string path;
    bool hasValue = false;
    std::string value;
    std::map<std::string, MqttTopicNode> children;
};

Poco::JSON::Object::Ptr render(const MqttTopicNode& node) {
    Poco::JSON::Object::Ptr entry = new Poco::JSON::Object;
    entry->set("name", node.name);
    if (!node.path.empty()) entry->set("path", node.path);
    if (node.hasValue) entry->set("value", node.value);
    if (node.children.empty()) {
        entry->set("type", "topic");
        return entry;
    }
    entry->set("type", "folder");
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    for (const auto& [name, child] : node.children) children->add(render(child));
    entry->set("children", children);
    return entry;
}

} // namespace

Poco::JSON::Array::Ptr mqttTopicTree(const std::map<std::string, std::string>& values) {
    MqttTopicNode root;
    for (const auto& [topic, value] : values) {
        MqttTopicNode* node = &root;
        for (const auto& level : splitPath(topic)) {
            auto [it, added] = node->children.try_emplace(level);
            if (added) {
                it->second.name = level;
                it->second.path = node->path.empty() ? level : node->path + "/" + level;
            }
            node = &it->second;
        }
        node->hasValue = true;
        node->value = value;
    }
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    for (const auto& [name, child] : root.children) children->add(render(child));
    return children;
}

} // namespace tvq::nodes
