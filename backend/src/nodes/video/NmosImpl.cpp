/*
 * Polls an NMOS registry or a single node over HTTP on a worker thread and turns writes into PATCH
 * requests to the connection API of the device concerned. Each round, refresh() fetches without
 * holding a lock and then publishes under dataMutex_, where tree() and set() copy out what they
 * need. The lists come from the server, while the master enable and sender id maps hold what was
 * last set from here, and polling does not touch them. A write needs an earlier poll, because the
 * connection API address is taken from the device list.
 */
#include "nodes/video/NmosImpl.h"

#include "core/OutsideJson.h"
#include "core/PrintablePreview.h"
#include "nodes/common/ActionAnswer.h"
#include "nodes/common/BoolWord.h"
#include "nodes/common/HttpExchange.h"
#include "nodes/common/TreeBuilders.h"

#include <Poco/Exception.h>
#include <Poco/String.h>
#include <Poco/URI.h>

#include <chrono>
#include <optional>

namespace tvq::nodes {

namespace {

bool is2xx(int status) { return status >= 200 && status <= 299; }

const char* stateText(NodeState state) {
    switch (state) {
    case Connected:
        return "connected";
    case Connecting:
        return "connecting";
    case Failed:
        return "failed";
    default:
        return "disconnected";
    }
}

// Built by hand with just these three keys. tree() uses it for the entries that set() accepts:
// master_enable and a receiver's sender_id.
void addWritableLeaf(Poco::JSON::Array::Ptr children, const std::string& name, const std::string& type,
                     const Poco::Dynamic::Var& value) {
    Poco::JSON::Object::Ptr leaf = new Poco::JSON::Object;
    leaf->set("name", name);
    leaf->set("type", type);
    leaf->set("value", value);
    children->add(leaf);
}

// The folder goes into the parent while still empty and the caller fills it afterwards. This
// relies on addFolder() keeping the shared pointer rather than a copy of the array.
Poco::JSON::Array::Ptr addEntryFolder(Poco::JSON::Array::Ptr parent, const std::string& name) {
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    addFolder(parent, name, children);
    return children;
}

} // namespace

NmosImpl::NmosImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                   Poco::Logger* logger, std::chrono::milliseconds pollPause)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger),
      pollPause_(pollPause) {}

// The poll thread uses the mutexes and maps of this object, so it has to end before they are
// destroyed. The class name is spelled out because virtual dispatch in a destructor goes no
// further down than this class.
NmosImpl::~NmosImpl() { NmosImpl::disconnect(); }

std::string NmosImpl::type() const { return "nmos"; }
std::string NmosImpl::displayName() const { return "NMOS IS-04/05"; }
NodeTransport NmosImpl::transport() const { return Tcp; }
NodeDirection NmosImpl::direction() const { return InOut; }

bool NmosImpl::connect() {
    worker_.start([this] { setState(Connecting); }, [this] { pollLoop(); },
                  [this](const std::string& reason) {
                      logger().warning("NMOS poll thread not started: " + reason);
                      setState(Failed);
                  });
    // True even when the thread could not be started: the result of connecting is seen in the node
    // state, which the poll loop or the failure callback sets.
    return true;
}

void NmosImpl::disconnect() {
    worker_.stop(
        [this] {
            // Under the wait mutex, so the poll thread cannot miss the wake-up between its
            // check of the flag and its wait.
            std::lock_guard<std::mutex> lock(waitMutex_);
            wakeup_.notify_all();
        },
        [this] {
            // Belongs after the end of the poll thread: a refresh still running would fill the
            // model again.
            clearModel();
            StubNode::disconnect();
        });
}

void NmosImpl::clearModel() {
    std::lock_guard<std::mutex> lock(dataMutex_);
    mode_ = None;
    version_.clear();
    lastError_.clear();
    nodes_.clear();
    devices_.clear();
    senders_.clear();
    receivers_.clear();
    // The values set from here go too, so after a disconnect the tree shows master_enable as false
    // and sender_id as empty until they are set again.
    senderMasterEnable_.clear();
    receiverMasterEnable_.clear();
    receiverSenderId_.clear();
}

void NmosImpl::pollLoop() {
    while (worker_.running()) {
        // A failed round does not end the loop; the next one tries again and can bring the state
        // back to Connected.
        setState(refresh() ? Connected : Failed);
        std::unique_lock<std::mutex> lock(waitMutex_);
        // The pause starts after the refresh, so a round lasts as long as the requests plus
        // pollPause_. The condition covers a stop that came before the wait as well as a wake-up
        // without cause, and the steady clock keeps changes of the system time out of it.
        wakeup_.wait_until(lock, std::chrono::steady_clock::now() + pollPause_,
                           [this] { return !worker_.running(); });
    }
}

bool NmosImpl::sendGet(const std::string& path, int& status, std::string& body) {
    // Reset first, because refresh() uses one status variable for several requests: a "status 0"
    // in its error text then means that no answer came, not that an older status was left over.
    status = 0;
    body.clear();
    HttpExchange exchange{"NMOS", host(), port(), password(), true};
    exchange.readLimit = kBodyLimit;
    HttpExchange::Answer answer;
    if (!exchange.perform("GET", path.empty() ? "/" : path, "", logger(), answer)) return false;
    status = answer.status;
    body = std::move(answer.body);
    return true;
}

bool NmosImpl::sendPatch(const std::string& url, const std::string& body, int& status, std::string& responseBody) {
    status = 0;
    responseBody.clear();
    Poco::URI uri;
    try {
        // The URL is built from data the server supplied, so a syntax error, which Poco reports as
        // an exception, has to end as a failed write.
        uri = Poco::URI(url);
    } catch (const Poco::Exception& e) {
        logger().warning("NMOS PATCH " + url + ": " + e.displayText());
        return false;
    }
    const std::string scheme = Poco::toLower(uri.getScheme());
    if ((scheme != "http" && scheme != "https") || uri.getHost().empty()) {
        logger().warning("NMOS PATCH " + url + ": not an http or https URL");
        return false;
    }
    // The token belongs to the configured endpoint: a connection API on another host (named
    // by registry data) does not get it.
    const bool sameHost = Poco::icompare(uri.getHost(), host()) == 0;
    // Poco supplies the scheme's usual port when the URL names none, so https goes to 443. The
    // hosts are compared as text without regard to case: the same machine given once by name and
    // once by address counts as another host and gets an empty password.
    HttpExchange exchange{"NMOS", uri.getHost(), uri.getPort() ? uri.getPort() : uint16_t(80),
                          sameHost ? password() : std::string(), true};
    exchange.bodyMethods = {"PATCH"};
    exchange.tls = scheme == "https";
    exchange.readLimit = kBodyLimit;
    HttpExchange::Answer answer;
    // A URL of only scheme and host has an empty path, but a request line needs at least "/".
    const std::string target = uri.getPathEtc().empty() ? "/" : uri.getPathEtc();
    if (!exchange.perform("PATCH", target, body, logger(), answer, &url)) return false;
    status = answer.status;
    responseBody = std::move(answer.body);
    return true;
}

// Fetches a path and accepts the body only if its root is of the type asked for, so an error
// object in place of a list counts as a failure. `value` is null after any failure. `status` keeps
// the HTTP status, so an error text with status 200 points to an unusable body rather than a
// refused request.
template <typename Ptr>
bool NmosImpl::getJson(const std::string& path, Ptr& value, int& status) {
    value = nullptr;
    std::string body;
    if (!sendGet(path, status, body) || !is2xx(status)) return false;
    try {
        Poco::Dynamic::Var root = parseOutsideJson(body);
        if (root.type() != typeid(Ptr)) return false;
        value = root.extract<Ptr>();
        return true;
    } catch (...) {
        return false;
    }
}

bool NmosImpl::getJsonArray(const std::string& path, Poco::JSON::Array::Ptr& array, int& status) {
    return getJson(path, array, status);
}

bool NmosImpl::getJsonObject(const std::string& path, Poco::JSON::Object::Ptr& object, int& status) {
    return getJson(path, object, status);
}

bool NmosImpl::probeEndpoint(int& mode, std::string& version) {
    // The order matters: an endpoint that serves both APIs is taken as a registry.
    const std::pair<const char*, int> apis[] = {{"/x-nmos/query/", Registry}, {"/x-nmos/node/", Node}};
    for (const auto& [path, apiMode] : apis) {
        int status = 0;
        std::string body;
        if (sendGet(path, status, body) && is2xx(status)) {
            version = nmos::parseVersionList(body);
            // A good status without a usable version is not enough, since the version becomes part
            // of every later path; the next API is tried instead.
            if (!version.empty()) {
                mode = apiMode;
                return true;
            }
        }
    }
    mode = None;
    version.clear();
    return false;
}

bool NmosImpl::probeAnswers() {
    int mode = None;
    std::string version;
    // Mode and version are dropped: the check leaves the model and the node state as they are.
    return probeEndpoint(mode, version);
}

bool NmosImpl::refresh() {
    int mode = None;
    std::string version;
    if (!probeEndpoint(mode, version)) {
        std::lock_guard<std::mutex> lock(dataMutex_);
        // Only mode and version are reset. The lists stay, so the tree goes on showing the last
        // known resources beside the error.
        mode_ = None;
        version_.clear();
        lastError_ = "no IS-04 endpoint at " + host() + ":" + std::to_string(port());
        return false;
    }
    // For a registry with version "v1.3" this gives "/x-nmos/query/v1.3/", to which the resource
    // names below are added.
    const std::string base = std::string(mode == Registry ? "/x-nmos/query/" : "/x-nmos/node/") + version + "/";
    // Ends the round early without touching any list. It serves the node request only, because the
    // devices are read with the help of the node map.
    auto fail = [&](const std::string& error) {
        std::lock_guard<std::mutex> lock(dataMutex_);
        mode_ = mode;
        version_ = version;
        lastError_ = error;
        return false;
    };

    nmos::NodeMap nodes;
    int status = 0;
    if (mode == Registry) {
        Poco::JSON::Array::Ptr list;
        if (!getJsonArray(base + "nodes", list, status))
            return fail("GET nodes failed (status " + std::to_string(status) + ")");
        nodes = nmos::readNodes(list);
    } else {
        Poco::JSON::Object::Ptr self;
        if (!getJsonObject(base + "self", self, status))
            return fail("GET self failed (status " + std::to_string(status) + ")");
        nmos::NodeInfo node = nmos::readNode(self);
        // A node that gives no address of its own is reached where it was just asked. This is done
        // before the map goes to readDevices().
        if (node.href.empty()) node.href = "http://" + host() + ":" + std::to_string(port()) + "/";
        // Without an id there is no key to store it under; the round goes on with an empty node
        // map.
        if (!node.id.empty()) nodes[node.id] = node;
    }

    // A list that cannot be read keeps its last contents; the error shows which one failed.
    std::string error;
    auto noteFailure = [&](const char* resource) {
        // Keeps the first failure only. `status` is captured by reference, so this must run before
        // the next request overwrites it.
        if (error.empty()) error = std::string("GET ") + resource + " failed (status " + std::to_string(status) + ")";
    };
    Poco::JSON::Array::Ptr list;
    // An empty optional means "not read", which differs from a list read as empty: the latter
    // replaces the old contents, the former leaves them.
    std::optional<nmos::DeviceMap> devices;
    if (getJsonArray(base + "devices", list, status))
        devices = nmos::readDevices(list, nodes);
    else
        noteFailure("devices");
    std::optional<nmos::SenderMap> senders;
    if (getJsonArray(base + "senders", list, status))
        senders = nmos::readSenders(list);
    else
        noteFailure("senders");
    std::optional<nmos::ReceiverMap> receivers;
    if (getJsonArray(base + "receivers", list, status))
        receivers = nmos::readReceivers(list);
    else
        noteFailure("receivers");

    // All results are published under one lock, so tree() cannot see the nodes of this round
    // beside the devices of the last one, unless the device request failed.
    std::lock_guard<std::mutex> lock(dataMutex_);
    mode_ = mode;
    version_ = version;
    lastError_ = error;
    nodes_ = std::move(nodes);
    if (devices) devices_ = std::move(*devices);
    if (senders) senders_ = std::move(*senders);
    if (receivers) receivers_ = std::move(*receivers);
    // One failed list makes the whole round count as failed, although the lists that did arrive
    // have been published.
    return error.empty();
}

Poco::JSON::Array::Ptr NmosImpl::tree() {
    int mode = None;
    std::string version, lastError;
    nmos::NodeMap nodes;
    nmos::DeviceMap devices;
    nmos::SenderMap senders;
    nmos::ReceiverMap receivers;
    std::map<std::string, bool> senderEnable, receiverEnable;
    std::map<std::string, std::string> receiverSender;
    {
        // Held only for copying; the JSON is built from the copies, so a large tree does not hold
        // up the poll thread or a write.
        std::lock_guard<std::mutex> lock(dataMutex_);
        mode = mode_;
        version = version_;
        lastError = lastError_;
        nodes = nodes_;
        devices = devices_;
        senders = senders_;
        receivers = receivers_;
        senderEnable = senderMasterEnable_;
        receiverEnable = receiverMasterEnable_;
        receiverSender = receiverSenderId_;
    }
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    addLeaf(children, "state", "string", stateText(state()), true);
    addLeaf(children, "url", "string", "http://" + host() + ":" + std::to_string(port()), true);
    addLeaf(children, "mode", "string", mode == Registry ? "registry" : mode == Node ? "node" : "unknown", true);
    addLeaf(children, "version", "string", version, true);
    if (!lastError.empty()) addLeaf(children, "lastError", "string", lastError, true);

    Poco::JSON::Array::Ptr nodeFolders = addEntryFolder(children, "nodes");
    for (const auto& [id, node] : nodes) {
        Poco::JSON::Array::Ptr leaves = addEntryFolder(nodeFolders, id);
        addLeaf(leaves, "label", "string", node.label, true);
        addLeaf(leaves, "hostname", "string", node.hostname, true);
        addLeaf(leaves, "href", "string", node.href, true);
    }
    Poco::JSON::Array::Ptr deviceFolders = addEntryFolder(children, "devices");
    for (const auto& [id, device] : devices) {
        Poco::JSON::Array::Ptr leaves = addEntryFolder(deviceFolders, id);
        addLeaf(leaves, "label", "string", device.label, true);
        addLeaf(leaves, "type", "string", device.type, true);
        addLeaf(leaves, "node_id", "string", device.node_id, true);
        addLeaf(leaves, "connection_api", "string", device.connection_api, true);
    }
    Poco::JSON::Array::Ptr senderFolders = addEntryFolder(children, "senders");
    for (const auto& [id, sender] : senders) {
        Poco::JSON::Array::Ptr leaves = addEntryFolder(senderFolders, id);
        addLeaf(leaves, "label", "string", sender.label, true);
        addLeaf(leaves, "transport", "string", sender.transport, true);
        addLeaf(leaves, "device_id", "string", sender.device_id, true);
        addLeaf(leaves, "flow_id", "string", sender.flow_id, true);
        // Shows what was last set from here, not what the device reports: false can also mean that
        // it was never set.
        const auto enabled = senderEnable.find(id);
        addWritableLeaf(leaves, "master_enable", "boolean", enabled != senderEnable.end() && enabled->second);
    }
    Poco::JSON::Array::Ptr receiverFolders = addEntryFolder(children, "receivers");
    for (const auto& [id, receiver] : receivers) {
        Poco::JSON::Array::Ptr leaves = addEntryFolder(receiverFolders, id);
        addLeaf(leaves, "label", "string", receiver.label, true);
        addLeaf(leaves, "transport", "string", receiver.transport, true);
        addLeaf(leaves, "format", "string", receiver.format, true);
        addLeaf(leaves, "device_id", "string", receiver.device_id, true);
        const auto enabled = receiverEnable.find(id);
        addWritableLeaf(leaves, "master_enable", "boolean", enabled != receiverEnable.end() && enabled->second);
        // Empty when no sender was set from here, even if the receiver is in fact connected to
        // one.
        const auto sender = receiverSender.find(id);
        addWritableLeaf(leaves, "sender_id", "string", sender != receiverSender.end() ? sender->second : std::string());
    }
    return deviceTree("NMOS", children);
}

// True only when the device answered with a 2xx status; an id that buildStagedUrl() refuses is
// logged and nothing is sent.
bool NmosImpl::patchStaged(const std::string& connectionApi, const std::string& kind, const std::string& id,
                           const std::string& body) {
    std::string url, error;
    if (!nmos::buildStagedUrl(connectionApi, kind, id, url, error)) {
        logger().warning("NMOS set: " + kind + " id '" + printablePreview(id, 200, true) + "' refused: " + error);
        return false;
    }
    int status = 0;
    std::string reply;
    return sendPatch(url, body, status, reply) && is2xx(status);
}

bool NmosImpl::set(const std::string& path, const std::string& value) {
    static const std::string prefix = "/NMOS";
    // The prefix is optional: "/NMOS/senders/abc/master_enable" and "/senders/abc/master_enable"
    // lead to the same resource.
    const std::string rest = path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
    if (rest.empty()) return false;
    std::string kind, id, leaf;
    if (!nmos::splitResourcePath(rest, kind, id, leaf)) {
        logger().warning("NMOS set: bad path '" + path + "'");
        return false;
    }
    if (kind != "senders" && kind != "receivers") return false;
    const bool isSender = kind == "senders";
    // Senders have one writable entry. A receiver's unknown leaf gets past this line and is
    // refused at the end.
    if (isSender && leaf != "master_enable") return false;

    std::string connectionApi;
    {
        // Looks up the resource's device and then that device's connection API under one lock, so
        // both come from the same state of the model. The address is copied out, as the lock must
        // not be held during the request.
        std::lock_guard<std::mutex> lock(dataMutex_);
        std::string deviceId;
        if (isSender) {
            const auto sender = senders_.find(id);
            if (sender != senders_.end()) deviceId = sender->second.device_id;
        } else {
            const auto receiver = receivers_.find(id);
            if (receiver != receivers_.end()) deviceId = receiver->second.device_id;
        }
        const auto device = devices_.find(deviceId);
        // `deviceId` is empty for an unknown resource; testing it keeps such a write from matching
        // a device stored under an empty id.
        if (!deviceId.empty() && device != devices_.end()) connectionApi = device->second.connection_api;
    }
    // Also the outcome before the first successful poll, while the maps are still empty.
    if (connectionApi.empty()) {
        logger().warning(std::string("NMOS set: no connection API for ") + (isSender ? "sender " : "receiver ") + id);
        return false;
    }

    if (leaf == "master_enable") {
        // "1", "true", "on", "yes" in any case enable; every other value (the empty one too) disables.
        const bool flag = isOnWord(value);
        // The value is remembered only after the device has accepted it, so a refused write does
        // not change what the tree shows.
        if (!patchStaged(connectionApi, kind, id, nmos::masterEnableBody(flag))) return false;
        std::lock_guard<std::mutex> lock(dataMutex_);
        (isSender ? senderMasterEnable_ : receiverMasterEnable_)[id] = flag;
        logger().information(std::string("NMOS ") + (isSender ? "sender " : "receiver ") + id +
                             " master_enable=" + (flag ? "true" : "false"));
        return true;
    }
    // Only receivers get this far, since a sender with any leaf but master_enable was turned away
    // above.
    if (leaf == "sender_id") {
        if (!patchStaged(connectionApi, kind, id, nmos::senderIdBody(value))) return false;
        std::lock_guard<std::mutex> lock(dataMutex_);
        receiverSenderId_[id] = value;
        return true;
    }
    return false;
}

Poco::JSON::Object::Ptr NmosImpl::action(const std::string& path, const std::string& value) {
    // Goes through the INode interface and by virtual dispatch ends in set(), so an action follows
    // the same path rules and fails for the same reasons as a write.
    const bool ok = static_cast<INode*>(this)->set(path, value);
    return actionAnswer(ok, "NMOS action failed (path '" + path + "')");
}

} // namespace tvq::nodes
