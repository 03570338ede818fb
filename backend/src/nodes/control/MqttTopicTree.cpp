/*
 * Turns the flat topic table into nested JSON in two passes, first a tree of MqttTopicNode and
 * then render() over it, and estimates what a topic costs in both. The nodes point into the
 * caller's map, which must stay unchanged until mqttTopicTree() returns.
 */
#include "nodes/control/MqttTopicTree.h"

#include "nodes/common/SplitPath.h"

#include <Poco/JSON/Object.h>

namespace tvq::nodes {

namespace {

// Each entry of the tree a table weighs this much besides its texts (map node, JSON object).
constexpr std::size_t kEntryOverhead = 256;

// The value points into the table the tree is built from: a full table is not copied again.
struct MqttTopicNode {
    std::string name;
    std::string path;
    const std::string* value = nullptr;
    std::map<std::string, MqttTopicNode> children;
};

// Recurses once per topic level; a node's value is set before the leaf test, so folders can carry
// one too.
Poco::JSON::Object::Ptr render(const MqttTopicNode& node) {
    Poco::JSON::Object::Ptr entry = new Poco::JSON::Object;
    entry->set("name", node.name);
    if (!node.path.empty()) entry->set("path", node.path);
    if (node.value) entry->set("value", *node.value);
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
            // Stays valid while more levels are added, because std::map does not move its entries.
            node = &it->second;
        }
        node->value = &value;
    }
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    for (const auto& [name, child] : root.children) children->add(render(child));
    return children;
}

std::size_t mqttTopicWeight(const std::string& topic, const std::string& payload) {
    // "a/b/c" with a 2-byte payload weighs 2 + 5 + 256 for itself, 1 + 256 for "a" and 3 + 256 for
    // "a/b", 779 in all. A leading slash or the second of two adds nothing, as no level ends
    // there.
    std::size_t weight = payload.size() + topic.size() + kEntryOverhead;
    for (std::size_t i = 0; i < topic.size(); ++i)
        if (topic[i] == '/' && i > 0 && topic[i - 1] != '/') weight += i + kEntryOverhead;
    return weight;
}

} // namespace tvq::nodes
