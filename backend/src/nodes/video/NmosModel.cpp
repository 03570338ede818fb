/*
 * Turns the JSON of NMOS APIs into maps of records keyed by id, and builds the URLs and bodies of
 * IS-05 writes. The list readers share one loop that drops unusable elements, so a bad entry does
 * not cost the rest of its list. Nodes have to be read before devices, because a device without a
 * usable control entry borrows the href of its node. The connection_api found that way is the base
 * that buildStagedUrl extends. No function here keeps state between calls.
 */
#include "nodes/video/NmosModel.h"

#include "core/OutsideJson.h"
#include "nodes/common/HttpRequestPath.h"
#include "nodes/common/TreeBuilders.h"


#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace tvq::nodes::nmos {

namespace {

// The object must not be null. readList checks that for its callbacks; a direct caller of readNode
// has to do it.
std::string text(const Poco::JSON::Object::Ptr& object, const char* name) {
    return object->has(name) ? jsonValueToText(object->get(name)) : std::string();
}

// strtol as the C library reads it; false when no numeral was read or it is out of range.
bool readNumber(const std::string& textPart, long& number) {
    const char* begin = textPart.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not reset it, so a stale ERANGE would make a good
    // number fail.
    errno = 0;
    number = std::strtol(begin, &end, 10);
    // The int bounds give the same result where long has 64 bits. Text after the digits is
    // ignored: "3x" reads as 3.
    return end != begin && errno != ERANGE && number >= INT_MIN && number <= INT_MAX;
}

// A null list gives an empty map, the same result as a list without usable elements.
template <typename Record, typename Read>
std::map<std::string, Record> readList(const Poco::JSON::Array::Ptr& list, Read read) {
    std::map<std::string, Record> records;
    for (std::size_t i = 0; list && i < list->size(); ++i) {
        Poco::JSON::Object::Ptr object = list->getObject(static_cast<unsigned>(i));
        if (!object) continue;
        Record record = read(object);
        // The index copies record.id into the map's key before the move assignment empties the
        // record.
        if (!record.id.empty()) records[record.id] = std::move(record);
    }
    return records;
}

} // namespace

// Comparing numbers matters from minor 10 on: of "v1.9/" and "v1.10/" the second wins because 10 >
// 9, while a text comparison would pick the first.
std::string chooseApiVersion(const std::vector<std::string>& versions) {
    std::string best;
    long bestMajor = -1, bestMinor = -1;
    for (std::string entry : versions) {
        if (!entry.empty() && entry.back() == '/') entry.pop_back();
        if (entry.size() < 4 || entry[0] != 'v') continue;
        const std::size_t dot = entry.find('.', 1);
        if (dot == std::string::npos) continue;
        long major = 0, minor = 0;
        if (!readNumber(entry.substr(1, dot - 1), major) || !readNumber(entry.substr(dot + 1), minor)) continue;
        // Starting from -1 lets "v0.0" qualify; the strict comparison keeps the first of two equal
        // versions.
        if (major > bestMajor || (major == bestMajor && minor > bestMinor)) {
            bestMajor = major;
            bestMinor = minor;
            best = entry;
        }
    }
    return best;
}

// A parse error, a body of another kind and a list without a usable version all give the same
// empty text, so the caller cannot tell them apart.
std::string parseVersionList(const std::string& body) {
    try {
        Poco::Dynamic::Var root = parseOutsideJson(body);
        if (root.type() != typeid(Poco::JSON::Array::Ptr)) return {};
        Poco::JSON::Array::Ptr list = root.extract<Poco::JSON::Array::Ptr>();
        std::vector<std::string> versions;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Poco::Dynamic::Var entry = list->get(static_cast<unsigned>(i));
            if (entry.isString()) versions.push_back(entry.extract<std::string>());
        }
        return chooseApiVersion(versions);
    } catch (...) {
        return {};
    }
}

// The values are matched to the struct's members by position. All are strings, so a changed member
// order would still compile and fill the wrong fields.
NodeInfo readNode(const Poco::JSON::Object::Ptr& object) {
    return NodeInfo{text(object, "id"), text(object, "label"), text(object, "hostname"), text(object, "href")};
}

NodeMap readNodes(const Poco::JSON::Array::Ptr& list) { return readList<NodeInfo>(list, readNode); }

DeviceMap readDevices(const Poco::JSON::Array::Ptr& list, const NodeMap& nodes) {
    return readList<DeviceInfo>(list, [&](const Poco::JSON::Object::Ptr& object) {
        DeviceInfo device{text(object, "id"), text(object, "label"), text(object, "type"), text(object, "node_id"), ""};
        Poco::JSON::Array::Ptr controls = object->has("controls") && object->get("controls").type() ==
                                                                          typeid(Poco::JSON::Array::Ptr)
                                              ? object->getArray("controls")
                                              : nullptr;
        for (std::size_t i = 0; controls && i < controls->size(); ++i) {
            Poco::JSON::Object::Ptr control = controls->getObject(static_cast<unsigned>(i));
            // A substring match, so a type with a version behind the urn is found too.
            if (control && text(control, "type").find("urn:x-nmos:control:sr-ctrl") != std::string::npos) {
                device.connection_api = text(control, "href");
                break;
            }
        }
        // Also reached when the matching control had an empty href. If the node is unknown or has
        // no href, the base stays empty and buildStagedUrl refuses it.
        if (device.connection_api.empty() && !device.node_id.empty()) {
            const auto node = nodes.find(device.node_id);
            if (node != nodes.end() && !node->second.href.empty()) {
                device.connection_api = node->second.href;
                if (device.connection_api.back() != '/') device.connection_api += '/';
                device.connection_api += "x-nmos/connection/v1.1/";
            }
        }
        return device;
    });
}

SenderMap readSenders(const Poco::JSON::Array::Ptr& list) {
    return readList<SenderInfo>(list, [](const Poco::JSON::Object::Ptr& object) {
        return SenderInfo{text(object, "id"), text(object, "label"), text(object, "transport"),
                          text(object, "device_id"), text(object, "flow_id")};
    });
}

// Here format comes before device_id, whereas a sender has device_id in fourth place.
ReceiverMap readReceivers(const Poco::JSON::Array::Ptr& list) {
    return readList<ReceiverInfo>(list, [](const Poco::JSON::Object::Ptr& object) {
        return ReceiverInfo{text(object, "id"), text(object, "label"), text(object, "transport"),
                            text(object, "format"), text(object, "device_id")};
    });
}

// "/senders/ab/master_enable" gives "senders", "ab" and "master_enable"; further slashes stay in
// the leaf. The outputs may be partly filled on false, as with "a//c", so use them only on true.
bool splitResourcePath(const std::string& textIn, std::string& kind, std::string& id, std::string& leaf) {
    const std::string rest = !textIn.empty() && textIn[0] == '/' ? textIn.substr(1) : textIn;
    const std::size_t first = rest.find('/');
    if (first == std::string::npos) return false;
    const std::size_t second = rest.find('/', first + 1);
    if (second == std::string::npos) return false;
    kind = rest.substr(0, first);
    id = rest.substr(first + 1, second - first - 1);
    leaf = rest.substr(second + 1);
    return !kind.empty() && !id.empty() && !leaf.empty();
}

bool buildStagedUrl(const std::string& base, const std::string& kind, const std::string& id, std::string& url,
                    std::string& error) {
    url.clear();
    if (base.empty()) {
        error = "no connection API";
        return false;
    }
    std::string encodedId;
    // Only the id is encoded; kind enters the URL as it is. On failure url stays empty from the
    // clear above.
    if (!percentEncode(id, encodedId, error, true)) return false;
    url = base;
    if (url.back() != '/') url += '/';
    url += "single/" + kind + "/" + encodedId + "/staged";
    return true;
}

std::string masterEnableBody(bool enable) { return enable ? "{\"master_enable\":true}" : "{\"master_enable\":false}"; }

// An empty id must become JSON null, not "". Building the body through Poco also escapes quotes in
// the id.
std::string senderIdBody(const std::string& senderId) {
    Poco::JSON::Object body;
    if (senderId.empty())
        body.set("sender_id", Poco::Dynamic::Var());
    else
        body.set("sender_id", senderId);
    std::ostringstream out;
    body.stringify(out);
    return out.str();
}

} // namespace tvq::nodes::nmos
