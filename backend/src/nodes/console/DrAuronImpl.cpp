/*
 * Keeps a WebSocket connection to the console alive on one worker thread and mirrors the topics it
 * reports. The worker opens the socket, then alternates between sending queued frames and reading
 * messages until the connection breaks or a stop is asked for. Incoming messages update the store
 * behind dataMutex_ and then reach the subscribers. set runs on the caller's thread and hands its
 * frame to sendQueue_, so the socket is used by the worker alone. tree copies the store under the
 * same mutex and builds its JSON from the copy.
 */
#include "nodes/console/DrAuronImpl.h"

#include "nodes/common/DeviceWebSocket.h"
#include "nodes/common/ParseJsonObject.h"
#include "nodes/common/RetryPause.h"
#include "nodes/common/TreeBuilders.h"
#include "nodes/common/WsJsonExchange.h"
#include "nodes/common/WsMessageBuffer.h"
#include "nodes/common/WsTextFrames.h"
#include "nodes/file/FileContent.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>

#include <memory>
#include <sstream>

namespace tvq::nodes {

namespace {

const std::string kStatePrefix = "/Auron/state/";
const std::string kSetPrefix = "/Auron/set/";

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

} // namespace

DrAuronImpl::DrAuronImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                         Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger),
      state_("Auron topics", CapLimits{kMaxTopics, kMaxStoredBytes, kMaxNameBytes, kMaxValueBytes}, logger) {}

// The worker uses waker_, sendQueue_ and the store, so it has to be stopped before the members are
// destroyed.
DrAuronImpl::~DrAuronImpl() { DrAuronImpl::disconnect(); }

const NodeTypeInfo& DrAuronImpl::typeInfo() {
    // Built once, on the first call; the accessors below read from this one object.
    static const NodeTypeInfo info{
        "dr-auron", "D&R Auron",
        "D&R Auron mixing console \xE2\x80\x94 Websocket API (ws://<host>/auron), subscribes all topics for live push", 80,
        Tcp, InOut};
    return info;
}

std::string DrAuronImpl::type() const { return typeInfo().type; }
std::string DrAuronImpl::displayName() const { return typeInfo().displayName; }
NodeTransport DrAuronImpl::transport() const { return typeInfo().transport; }
NodeDirection DrAuronImpl::direction() const { return typeInfo().direction; }

// Returns true before there is a connection: the worker makes it and reports the outcome through
// the node state.
bool DrAuronImpl::connect() {
    worker_.start([this] { setState(Connecting); }, [this] { run(); },
                  [this](const std::string& reason) { markFailed("worker thread could not start: " + reason); });
    return true;
}

void DrAuronImpl::disconnect() {
    worker_.stop([this] { waker_.wake(); },
                 [this] {
                     {
                         // The lock is needed because tree may be reading at this moment. Clearing
                         // makes the next connect start without topics, version or count of the
                         // old session; subscriptions_ is left alone, so subscribers stay
                         // registered across a reconnect.
                         std::lock_guard<std::mutex> data(dataMutex_);
                         state_.clear();
                         apiVersion_.clear();
                         count_ = 0;
                     }
                     // Frames not yet sent are dropped, so they do not reach the console after a
                     // later connect.
                     sendQueue_.clear();
                 });
    StubNode::disconnect();
}

// Returns true with socket open and the two opening requests queued. On failure socket is empty,
// the state is Failed and the pause before the next attempt has already been made, so run can
// retry at once.
bool DrAuronImpl::openConnection(std::unique_ptr<WsFrameSocket>& socket, WsMessageBuffer& buffer) {
    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    try {
        socket = openDeviceWebSocket(host(), port(), "/auron", password(), session);
        // The buffer outlives a connection; the start of a message cut off by the last break must
        // not be joined to the first one of this connection.
        buffer.message.clear();
        setState(Connected);
        // Logging has its own try, so a logger that throws does not cost the connection.
        try {
            logger().information("Auron connected: ws://" + host() + ":" + std::to_string(port()) + "/auron");
        } catch (...) {
        }
        sendQueue_.push(R"({"msg":"get_api_version"})");
        sendQueue_.push(R"({"msg":"subscribe","param":"*"})");
        return true;
    } catch (const Poco::Exception& e) {
        logger().warning("Auron connect failed: " + e.displayText());
    } catch (...) {
    }
    // The failure may have come after the socket was opened, for instance while queuing the
    // requests, so it is dropped here.
    socket.reset();
    setState(Failed);
    pauseWhileRunning(worker_.running());
    return false;
}

void DrAuronImpl::run() {
    WsMessageBuffer buffer;
    while (worker_.running().load()) {
        std::unique_ptr<WsFrameSocket> socket;
        if (!openConnection(socket, buffer)) continue;
        serveConnection(*socket, buffer);
        try {
            socket->close();
        } catch (...) {
        }
        // Only a lost connection gets the Connecting state and the pause; after a stop the loop
        // ends directly and Disconnected is the last state set.
        if (worker_.running().load()) {
            setState(Connecting);
            pauseWhileRunning(worker_.running());
        }
    }
    setState(Disconnected);
}

// Returns when the worker is stopped or the connection can no longer be used; run then closes the
// socket and decides whether to reconnect.
void DrAuronImpl::serveConnection(WsFrameSocket& socket, WsMessageBuffer& buffer) {
    while (worker_.running().load()) {
        try {
            // Sending comes before waiting, so the version request and the subscription go out
            // before the first read.
            for (const auto& frame : sendQueue_.takeAll())
                socket.sendFrame(frame.data(), static_cast<int>(frame.size()), WsFrameSocket::FrameText);
        } catch (...) {
            return;
        }
        try {
            // Waits one second at most. When there is nothing to read, the loop goes back to send
            // what was queued meanwhile and to look at the running flag.
            if (!waitReadable(waker_, socket, Poco::Timespan(1, 0))) continue;
            std::string message;
            const WsTextStep step = receiveTextFrame(socket, buffer, false, message); // binary frames: ignored
            if (step == WsTextStep::End) return;
            if (step == WsTextStep::Message) handleMessage(message);
        } catch (const Poco::TimeoutException&) {
            // A time-out is no broken connection: the same socket and buffer are used again. Other
            // exceptions, also one leaving handleMessage, end this connection below.
            continue;
        } catch (...) {
            return;
        }
    }
}

void DrAuronImpl::handleMessage(const std::string& text) {
    std::string name;
    std::string value;
    const Poco::JSON::Object::Ptr object = parseJsonObject(text);
    // Text that does not parse to a JSON object is ignored and not counted.
    if (object.isNull()) return;
    try {
        if (object->has("msg")) name = object->get("msg").convert<std::string>();
        // A message without "param" is still a state change: its topic gets an empty value.
        if (object->has("param")) value = jsonValueToText(object->get("param"));
    } catch (...) {
        return;
    }
    if (name.empty()) return;
    {
        std::lock_guard<std::mutex> lock(dataMutex_);
        // Counts each message with a topic name, also when the store turns the topic away because
        // of its limits.
        ++count_;
        state_.put(name, value);
        if (name == "api_version") apiVersion_ = value;
    }
    // Called after dataMutex_ is released, so a callback may call tree, which takes the same
    // mutex. Subscribers are told even of a topic that the store did not accept.
    subscriptions_.notify(kStatePrefix + name, value);
}

// True means the frame was queued, not that the console received or accepted it.
bool DrAuronImpl::set(const std::string& path, const std::string& value) {
    if (state() != Connected) {
        logger().warning("Auron set: not connected");
        return false;
    }
    if (!startsWith(path, kSetPrefix)) {
        logger().warning("Auron set: bad path '" + path + "'");
        return false;
    }
    // What follows the prefix becomes "msg" as it stands: "/Auron/set/set_gain" sends the message
    // "set_gain".
    const std::string name = path.substr(kSetPrefix.size());
    if (name.empty()) return false;
    if (name == "raw") {
        sendQueue_.push(value);
        return true;
    }
    Poco::JSON::Object request;
    request.set("msg", name);
    // An empty value leaves "param" out altogether. Text that parses as JSON is sent as that JSON
    // value, and other text as a JSON string.
    if (!value.empty()) {
        const auto parsed = parseJsonValue(value);
        request.set("param", parsed ? *parsed : Poco::Dynamic::Var(value));
    }
    std::string frame;
    try {
        std::ostringstream out;
        request.stringify(out);
        frame = out.str();
    } catch (const Poco::Exception& e) {
        logger().error("Auron set: stringify failed: " + e.displayText());
        return false;
    } catch (...) {
        return false;
    }
    sendQueue_.push(std::move(frame));
    return true;
}

bool DrAuronImpl::subscribe(const std::string& path, ValueCallback callback) {
    // The topic need not be known yet, and no connection is needed. The stored value is not passed
    // on here; the callback hears of later messages.
    if (!startsWith(path, kStatePrefix)) return false;
    subscriptions_.add(path, std::move(callback));
    return true;
}

bool DrAuronImpl::unsubscribe(const std::string& path) { return subscriptions_.remove(path); }

Poco::JSON::Array::Ptr DrAuronImpl::tree() {
    std::map<std::string, std::string> values;
    std::string apiVersion;
    std::string notice;
    uint64_t count = 0;
    {
        // Only the copying happens under the lock, so building the tree does not hold up the
        // worker's next message.
        std::lock_guard<std::mutex> lock(dataMutex_);
        values = state_.items();
        notice = state_.notice();
        apiVersion = apiVersion_;
        count = count_;
    }
    const NodeState current = state();
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    addLeaf(children, "state", "string", nodeStateText(current), true);
    addLeaf(children, "url", "string", "ws://" + host() + ":" + std::to_string(port()) + "/auron", true);
    addLeaf(children, "apiVersion", "string", sanitizeUtf8(apiVersion), true);
    addLeaf(children, "count", "integer", std::to_string(count), true);
    Poco::JSON::Array::Ptr stateLeaves = new Poco::JSON::Array;
    Poco::JSON::Array::Ptr setLeaves = new Poco::JSON::Array;
    addLeaf(setLeaves, "raw", "string", "", false);
    for (const auto& [name, value] : values) {
        // Cleaning and shortening concern the display only; subscribers get the full value.
        addLeaf(stateLeaves, sanitizeUtf8(name), "string", sanitizeUtf8(truncateForDisplay(value)), true);
        // Topic "gain" appears as "gain" under state and as "set_gain" under set, the name that
        // set sends as "msg". Names beginning with "on_" get no set leaf.
        if (!startsWith(name, "on_")) addLeaf(setLeaves, "set_" + sanitizeUtf8(name), "string", "", false);
    }
    addFolder(children, "state", stateLeaves);
    addFolder(children, "set", setLeaves);
    addNoticeLeaf(children, notice);
    return deviceTree("Auron", children);
}

} // namespace tvq::nodes
