#pragma once
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>

#include <map>
#include <string>
#include <vector>

namespace tvq::nodes::nmos {

// The IS-04 resources the node keeps; every field is the member's text as the tree shows
// it (empty when missing or null, compact JSON for objects and arrays).
struct NodeInfo {
    std::string id, label, hostname, href;
};
struct DeviceInfo {
    std::string id, label, type, node_id, connection_api; // connection_api: IS-05 base URL
};
struct SenderInfo {
    std::string id, label, transport, device_id, flow_id;
};
struct ReceiverInfo {
    std::string id, label, transport, format, device_id;
};

using NodeMap = std::map<std::string, NodeInfo>;
using DeviceMap = std::map<std::string, DeviceInfo>;
using SenderMap = std::map<std::string, SenderInfo>;
using ReceiverMap = std::map<std::string, ReceiverInfo>;

// The version to use from an API's version list (a JSON array of "vX.Y/" texts); empty when
// the body is no such list or no entry qualifies.
std::string parseVersionList(const std::string& body);
// The highest "vMAJOR.MINOR" of the list, compared as numbers, without a trailing "/".
std::string chooseApiVersion(const std::vector<std::string>& versions);

// Records from the object elements of a resource list; elements without an id are left out,
// a later element replaces an earlier one of the same id.
NodeMap readNodes(const Poco::JSON::Array::Ptr& list);
NodeInfo readNode(const Poco::JSON::Object::Ptr& object);
// Each device's connection API: the href of its first "urn:x-nmos:control:sr-ctrl" control,
// else its node's href + "x-nmos/connection/v1.1/".
DeviceMap readDevices(const Poco::JSON::Array::Ptr& list, const NodeMap& nodes);
SenderMap readSenders(const Poco::JSON::Array::Ptr& list);
ReceiverMap readReceivers(const Poco::JSON::Array::Ptr& list);

// "kind/id/leaf" (one leading "/" allowed); false when a part is missing or empty.
bool splitResourcePath(const std::string& text, std::string& kind, std::string& id, std::string& leaf);

// base + "single/" + kind + "/" + id + "/staged", the id percent-encoded. False (with the
// reason) when the base is empty or the id cannot be a path segment.
bool buildStagedUrl(const std::string& base, const std::string& kind, const std::string& id, std::string& url,
                    std::string& error);

// The PATCH bodies: {"master_enable":true|false} and {"sender_id":"..."|null}.
std::string masterEnableBody(bool enable);
std::string senderIdBody(const std::string& senderId);

} // namespace tvq::nodes::nmos
