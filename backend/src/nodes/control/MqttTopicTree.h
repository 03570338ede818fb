#pragma once
#include <Poco/JSON/Array.h>

#include <cstddef>
#include <map>
#include <string>

namespace tvq::nodes {

// The children of the "MQTT" device: topics split at "/" into folders and "topic" leaves,
// levels in byte order. Empty levels are dropped, so "/a/b", "a//b" and "a/b" share one
// entry holding the value of the last of them in map order. A level that has a value and
// children is a folder with a "value".
Poco::JSON::Array::Ptr mqttTopicTree(const std::map<std::string, std::string>& values);

// What one topic and its payload may cost at most, in the table and in its tree: the payload,
// the topic, and the path every level of the topic carries in the tree ("a/b/c" gives the
// folders "a" and "a/b" and the leaf "a/b/c"), plus a fixed share for the entries themselves.
// A topic of many levels weighs more than its length, so the table's byte limit also bounds
// the tree built from it.
std::size_t mqttTopicWeight(const std::string& topic, const std::string& payload);

} // namespace tvq::nodes
