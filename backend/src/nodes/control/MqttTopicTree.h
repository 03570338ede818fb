#pragma once
#include <Poco/JSON/Array.h>

#include <map>
#include <string>

namespace tvq::nodes {

// The children of the "MQTT" device: topics split at "/" into folders and "topic" leaves,
// levels in byte order. Empty levels are dropped, so "/a/b", "a//b" and "a/b" share one
// entry holding the value of the last of them in map order. A level that has a value and
// children is a folder with a "value".
Poco::JSON::Array::Ptr mqttTopicTree(const std::map<std::string, std::string>& values);

} // namespace tvq::nodes
