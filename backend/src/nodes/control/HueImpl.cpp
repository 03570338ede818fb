/*
 * Presents a Philips Hue bridge as a node: it checks access, lists the lights as a tree and turns
 * action paths into light changes, each through HTTP requests of its own. The node's password
 * serves as the API token and is checked before it is placed in a request path. Tree reads pass
 * through a gate that can answer from an earlier read, and their leaves carry paths in the form
 * the action method takes. Actions do not change the node's state; their outcome is in the
 * returned object.
 */
#include "nodes/control/HueImpl.h"

#include "core/PrintablePreview.h"
#include "nodes/common/ActionAnswer.h"
#include "nodes/common/ParseJsonObject.h"
#include "core/QuietLog.h"
#include "nodes/common/TreeBuilders.h"
#include "nodes/common/ValueFolders.h"
#include "nodes/control/HueBridge.h"

#include <Poco/JSON/Object.h>

#include <optional>

namespace tvq::nodes {

namespace {

constexpr const char* kNoToken = "no API token configured";
constexpr const char* kBadToken = "the API token is not valid (1 to 64 letters, digits, '-' or '_')";

// Guards the id that goes into the request path, where '?' or '%' would address something else. An
// empty id passes here, so the caller has to rule it out first.
bool isLightId(const std::string& id) {
    for (const char c : id) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_';
        if (!ok) return false;
    }
    return true;
}

// A member read as text (strings as they are, numbers and booleans in their text form);
// nothing when it is missing, null, an object or an array.
std::optional<std::string> textOf(const Poco::JSON::Object::Ptr& object, const std::string& key) {
    try {
        if (!object->has(key)) return std::nullopt;
        const Poco::Dynamic::Var value = object->get(key);
        if (value.isEmpty() || value.isArray() || value.type() == typeid(Poco::JSON::Object::Ptr)) return std::nullopt;
        return value.convert<std::string>();
    } catch (...) {
        // A member that cannot be converted is treated like a missing one, so one odd value does
        // not stop the rest of the tree.
        return std::nullopt;
    }
}

// Builds the folder of one light from whatever the bridge supplied: a missing name falls back to
// the id, missing state values to off and 0. Light 3 named "Desk" becomes "3: Desk" with the
// leaves /lights/3/on and /lights/3/bri.
Poco::JSON::Object::Ptr lightFolder(const std::string& id, const Poco::JSON::Object::Ptr& light) {
    const std::string name = textOf(light, "name").value_or(id);
    bool on = false;
    int bri = 0;
    try {
        const Poco::JSON::Object::Ptr state = light->getObject("state");
        if (state) {
            // Each value has its own try because converting a missing member throws: a light that
            // reports no brightness still shows its on state.
            try {
                on = state->get("on").convert<bool>();
            } catch (...) {
            }
            try {
                bri = state->get("bri").convert<int>();
            } catch (...) {
            }
        }
    } catch (...) {
    }
    const std::string path = "/lights/" + id;
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    Poco::JSON::Object::Ptr onLeaf = new Poco::JSON::Object;
    onLeaf->set("name", "on");
    onLeaf->set("type", "boolean");
    onLeaf->set("value", on);
    onLeaf->set("path", path + "/on");
    children->add(onLeaf);
    Poco::JSON::Object::Ptr briLeaf = new Poco::JSON::Object;
    briLeaf->set("name", "bri");
    briLeaf->set("type", "integer");
    briLeaf->set("value", bri);
    briLeaf->set("path", path + "/bri");
    children->add(briLeaf);
    Poco::JSON::Object::Ptr folder = new Poco::JSON::Object;
    folder->set("name", id + ": " + name);
    folder->set("type", "folder");
    folder->set("path", path);
    folder->set("children", children);
    return folder;
}

} // namespace

HueImpl::HueImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                 Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

const NodeTypeInfo& HueImpl::typeInfo() {
    static const NodeTypeInfo info{"hue", "Philips Hue",
                                   "Philips Hue bridge — REST API V1.",
                                   80, Tcp, InOut};
    return info;
}

std::string HueImpl::type() const { return typeInfo().type; }
std::string HueImpl::displayName() const { return typeInfo().displayName; }
NodeTransport HueImpl::transport() const { return typeInfo().transport; }
NodeDirection HueImpl::direction() const { return typeInfo().direction; }

// Asks the same question as connect but neither logs nor changes the node's state; a bad token
// answers false without a request.
bool HueImpl::probeAnswers() {
    const std::string& token = password();
    if (token.empty() || !isValidHueToken(token)) return false;
    const HueReply reply = hueRequest(host(), port(), "GET", "/api/" + token + "/lights", "");
    return reply.status == 200 && parseJsonObject(reply.body);
}

bool HueImpl::connect() {
    setState(Connecting);
    // Checked before the request because the token becomes part of the URL. The log line names the
    // problem without showing the token.
    const std::string& token = password();
    if (token.empty() || !isValidHueToken(token)) {
        logQuietly(logger(), Poco::Message::PRIO_WARNING,
                   token.empty() ? "Hue connect: empty token (need bridge username)"
                                 : std::string("Hue connect: ") + kBadToken);
        setState(Failed);
        return false;
    }
    // The deadline is a default argument, evaluated anew at each call, so every request that does
    // not pass one gets its own full time.
    const HueReply reply = hueRequest(host(), port(), "GET", "/api/" + token + "/lights", "");
    // An unknown user gets status 200 too, with an error array instead of the lights.
    if (reply.status == 200 && parseJsonObject(reply.body)) {
        setState(Connected);
        logQuietly(logger(), Poco::Message::PRIO_INFORMATION, "Hue connected: " + host() + " token-ok");
        return true;
    }
    // For a request that got no usable answer this reads "HTTP -1" followed by the failure text.
    // The cut at 200 bytes keeps a long error page out of the log.
    logQuietly(logger(), Poco::Message::PRIO_WARNING,
               "Hue connect failed (HTTP " + std::to_string(reply.status) + "): " + reply.body.substr(0, 200));
    setState(Failed);
    return false;
}

Poco::JSON::Array::Ptr HueImpl::tree() {
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    // The root is built around the still empty children array. The leaves added to children later
    // appear in it because both refer to the same shared array.
    Poco::JSON::Array::Ptr root = deviceTree("Hue Bridge", children);
    const std::string& token = password();
    // Token problems are answered before the gate, so they show at once and do not give way to a
    // tree read earlier with a good token.
    if (token.empty()) {
        addErrorLeaf(children, "(no API token configured — set in Edit)");
        return root;
    }
    if (!isValidHueToken(token)) {
        addErrorLeaf(children, "(the API token is not valid — set in Edit)");
        return root;
    }
    // A slow bridge holds one HTTP worker: tree requests that come meanwhile get the last tree read.
    return treeGate_.read([this, &token] { return readTree(token); },
                          [] {
                              Poco::JSON::Array::Ptr busy = new Poco::JSON::Array;
                              addErrorLeaf(busy, "(the bridge is being read \xE2\x80\x94 no earlier answer yet)");
                              return deviceTree("Hue Bridge", busy);
                          });
}

// Reads the configuration and then the lights, and returns a tree even when either fails: a
// configuration error becomes a leaf and the lights are still requested, while without a usable
// light list the "lights" folder stays empty.
Poco::JSON::Array::Ptr HueImpl::readTree(const std::string& token) {
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    Poco::JSON::Array::Ptr root = deviceTree("Hue Bridge", children);
    // Both requests share one deadline.
    const ExchangeDeadline deadline(kHueTreeBudget);
    // The budget is 4 waits of 3 s, 12 s for the pair. Time spent on this request is no longer
    // available to the one for the lights.
    const HueReply config = hueRequest(host(), port(), "GET", "/api/" + token + "/config", "", deadline);
    if (config.status == 200) {
        if (const Poco::JSON::Object::Ptr object = parseJsonObject(config.body)) {
            for (const char* key : {"name", "modelid", "apiversion", "swversion", "bridgeid"}) {
                // Missing and empty members are left out, so the tree shows just the details this
                // bridge reports.
                const std::string text = textOf(object, key).value_or("");
                if (!text.empty()) addLeaf(children, key, "string", text, true);
            }
        }
    } else {
        addErrorLeaf(children,
                     "Config error (HTTP " + std::to_string(config.status) + "): " + config.body.substr(0, 120));
    }
    Poco::JSON::Array::Ptr lights = new Poco::JSON::Array;
    const HueReply answer = hueRequest(host(), port(), "GET", "/api/" + token + "/lights", "", deadline);
    if (answer.status == 200) {
        // Parsed objects list their members in ascending byte order: ids 1, 10, 2.
        if (const Poco::JSON::Object::Ptr object = parseJsonObject(answer.body)) {
            for (const auto& member : *object) {
                Poco::JSON::Object::Ptr light;
                try {
                    // Members that are not objects are skipped instead of failing the whole list.
                    if (member.second.type() == typeid(Poco::JSON::Object::Ptr))
                        light = member.second.extract<Poco::JSON::Object::Ptr>();
                } catch (...) {
                }
                if (light) lights->add(lightFolder(member.first, light));
            }
        }
    }
    addFolder(children, "lights", lights);
    addFunctionLeaf(children, "raw-state", "/lights/<id>/state",
                    "tvq.node.send(node, '/lights/<id>/state', '{\"on\":true,\"bri\":200}')");
    return root;
}

// Logs and answers a request whose light id or value cannot be used; nothing is sent to the
// bridge. Path and value come from the caller, so the log gets shortened printable previews, while
// the answer carries the full reason.
Poco::JSON::Object::Ptr HueImpl::refuse(const std::string& reason, const std::string& path, const std::string& value) {
    logQuietly(logger(), Poco::Message::PRIO_WARNING,
               "Hue action refused: " + printablePreview(reason, 200, false) + " (" +
                   printablePreview(path, 80, false) + " = " + printablePreview(value, 200, true) + ")");
    return actionFailure("refused: " + reason);
}

// Accepts /lights/<id>/<attribute>, sends one PUT to the light's state and reports the result. A
// missing token or a path of another shape is answered without a log line; a bad id or value goes
// through refuse, which logs it.
Poco::JSON::Object::Ptr HueImpl::action(const std::string& path, const std::string& value) {
    const std::string& token = password();
    if (token.empty()) return actionFailure(kNoToken);
    if (!isValidHueToken(token)) return actionFailure(kBadToken);

    // Leading slashes are optional. For "/lights/3/bri" the trimmed text is "lights/3/bri", with
    // slashes at 6 and 8: the id is the 8 - 6 - 1 = 1 character from position 7, "3", and the
    // attribute is "bri". For "lights/3" the attribute stays empty.
    const std::size_t start = path.find_first_not_of('/');
    const std::string trimmed = start == std::string::npos ? std::string() : path.substr(start);
    const std::size_t firstSlash = trimmed.find('/');
    const std::string first = trimmed.substr(0, firstSlash);
    std::string id, attribute;
    if (firstSlash != std::string::npos) {
        const std::size_t idEnd = trimmed.find('/', firstSlash + 1);
        id = trimmed.substr(firstSlash + 1, idEnd == std::string::npos ? std::string::npos : idEnd - firstSlash - 1);
        if (idEnd != std::string::npos) attribute = trimmed.substr(idEnd + 1);
    }
    // The id must be tested for emptiness here, since isLightId accepts an empty text.
    if (first != "lights" || id.empty()) return actionFailure("expected /lights/<id>/<on|bri|state>");
    if (!isLightId(id)) return refuse("the light id is not alphanumeric", trimmed, value);

    std::string body;
    if (attribute == "on") {
        // Just these three spellings switch on; any other value, including "TRUE", switches off.
        body = (value == "true" || value == "1" || value == "on") ? "{\"on\":true}" : "{\"on\":false}";
    } else if (attribute == "state" || attribute.empty()) {
        body = value;  // a whole state object, passed through for scripts
    } else {
        std::string error;
        // Brightness is sent together with "on" because a bridge refuses a new brightness for a
        // light that is off. Other attributes go alone, so setting one does not switch the light
        // on.
        if (!buildStateBody(attribute, attribute == "bri", value, body, error)) return refuse(error, trimmed, value);
    }

    const HueReply reply = hueRequest(host(), port(), "PUT", "/api/" + token + "/lights/" + id + "/state", body);
    // The bridge answers 200 with an error array for refused writes: only a confirmed
    // change counts.
    std::string error;
    // The answer is examined only at status 200; for any other status the error text stays empty
    // and is not used below.
    const bool ok = reply.status == 200 && bridgeConfirmed(reply.body, error);
    Poco::JSON::Object::Ptr result = new Poco::JSON::Object;
    result->set("ok", ok);
    result->set("status", reply.status);
    // Shortened for the caller only; the confirmation above was read from the complete answer.
    result->set("response", reply.body.substr(0, 256));
    // At -1 the body holds the failure text, at 200 the reason comes from bridgeConfirmed. Other
    // HTTP statuses get no "error" member: the caller sees them in "status" and "response".
    if (reply.status == -1)
        result->set("error", reply.body);
    else if (reply.status == 200 && !ok)
        result->set("error", error);
    if (ok)
        logQuietly(logger(), Poco::Message::PRIO_INFORMATION,
                   "Hue → " + host() + " /lights/" + id + "/state " + previewText(body));
    return result;
}

} // namespace tvq::nodes
