/*
 * Runs a WebSocket connection on a worker thread and shares what it receives with other threads.
 * run connects, hands the socket to serveConnection until that returns, closes it and tries again
 * after a pause. Received messages go to handleMessage, which updates the stored data under
 * dataMutex_ and notifies subscribers after releasing it; tree and subscribe read the same data
 * under that lock. Outgoing text takes the opposite way: action puts it in a queue guarded by
 * sendMutex_ and wakes the worker, which does the sending.
 */
#include "nodes/message/GenericWebsocketImpl.h"

#include "core/OutsideJson.h"
#include "nodes/common/ActionAnswer.h"
#include "nodes/common/ConnectAttempt.h"
#include "nodes/common/DeviceWebSocket.h"
#include "nodes/common/RetryPause.h"
#include "nodes/common/TreeBuilders.h"
#include "nodes/common/WebSocketClose.h"
#include "nodes/common/WsJsonExchange.h"
#include "nodes/common/WsMessageBuffer.h"
#include "nodes/common/WsTextFrames.h"
#include "nodes/file/FileContent.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace tvq::nodes {

namespace {

// The size check comes first because the subtraction would wrap around for a text shorter than the
// suffix.
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Texts from the server may be binary; the tree shows them as valid UTF-8.
std::string displayText(const std::string& text) { return sanitizeUtf8(truncateForDisplay(text)); }

} // namespace

GenericWebsocketImpl::GenericWebsocketImpl(std::string id, std::string name, std::string host, uint16_t port,
                                           std::string password, Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger),
      fields_("WebSocket fields", CapLimits{kMaxFields, kMaxFieldBytes}, logger) {}

// The worker has to end here, while the queue, the locks and the waker it uses still exist; these
// members are destroyed before worker_ because they are declared after it.
GenericWebsocketImpl::~GenericWebsocketImpl() { GenericWebsocketImpl::disconnect(); }

const NodeTypeInfo& GenericWebsocketImpl::typeInfo() {
    static const NodeTypeInfo info{
        "ws-generic", "Generic WebSocket", "Generic WebSocket client (text frames, JSON-aware)", 8080, Tcp, InOut};
    return info;
}

std::string GenericWebsocketImpl::type() const { return typeInfo().type; }
std::string GenericWebsocketImpl::displayName() const { return typeInfo().displayName; }
NodeTransport GenericWebsocketImpl::transport() const { return typeInfo().transport; }
NodeDirection GenericWebsocketImpl::direction() const { return typeInfo().direction; }

bool GenericWebsocketImpl::connect() {
    // The three callbacks set the first state, form the thread body and report a thread that could
    // not start. connect returns true without waiting for the connection, so the outcome is seen
    // only in the node state.
    worker_.start([this] { setState(Connecting); }, [this] { run(); },
                  [this](const std::string& reason) { markFailed("worker thread could not start: " + reason); });
    return true;
}

void GenericWebsocketImpl::disconnect() {
    // The wake ends a wait for socket data early, so stopping need not sit out its timeout. The
    // second callback empties the received data, so the count starts from 0 again on the next
    // connect.
    worker_.stop([this] { waker_.wake(); },
                 [this] {
                     std::lock_guard<std::mutex> data(dataMutex_);
                     lastMessage_.clear();
                     history_.clear();
                     fields_.clear();
                     count_ = 0;
                 });
    StubNode::disconnect();
}

void GenericWebsocketImpl::pauseBeforeRetry() { pauseWhileRunning(worker_.running()); }

void GenericWebsocketImpl::run() {
    WsMessageBuffer buffer;
    while (worker_.running().load()) {
        // New for each attempt. Locals are destroyed in reverse order, so the socket goes before
        // the session it was opened with.
        std::unique_ptr<Poco::Net::HTTPClientSession> session;
        std::unique_ptr<WsFrameSocket> socket;
        const bool connected = attemptConnect(logger(), "WebSocket connect failed: ", [&] {
            socket = openDeviceWebSocket(host(), port(), "/", password(), session);
            // The buffer outlives a connection; a message cut off by the last disconnect must not
            // be joined to the first frame of this one.
            buffer.message.clear();
            setState(Connected);
            // The connection already stands here, so an exception from logging is swallowed and
            // does not leave the connect callback.
            try {
                logger().information("WebSocket connected: ws://" + host() + ":" + std::to_string(port()));
            } catch (...) {
            }
        });
        if (!connected) {
            setState(Failed);
            pauseBeforeRetry();
            continue;
        }

        serveConnection(*socket, buffer);

        closeWebSocketNormally(*socket);
        setState(Disconnected);
        // No pause once a stop was requested, so that disconnect is not held up.
        if (worker_.running().load()) pauseBeforeRetry();
    }
}

// Each pass first sends what is queued and then waits up to one second for input. Returning means
// the connection is finished or the worker should stop; run does the closing in both cases.
void GenericWebsocketImpl::serveConnection(WsFrameSocket& socket, WsMessageBuffer& buffer) {
    while (worker_.running().load()) {
        std::deque<std::string> batch;
        {
            std::lock_guard<std::mutex> lock(sendMutex_);
            // Takes the whole queue at once, so the lock is not held while sending and a slow peer
            // does not block action.
            batch.swap(sendQueue_);
        }
        try {
            for (const auto& frame : batch)
                socket.sendFrame(frame.data(), static_cast<int>(frame.size()), WsFrameSocket::FrameText);
        } catch (...) {
            // Frames of this batch that were not sent are not put back in the queue.
            return;
        }
        try {
            // Without readable data the loop starts over, which is how newly queued frames get
            // sent and a stop request is noticed.
            if (!waitReadable(waker_, socket, Poco::Timespan(1, 0))) continue;
            std::string message;
            const WsTextStep step = receiveTextFrame(socket, buffer, true, message);
            if (step == WsTextStep::End) return;
            // Steps other than End and Message need nothing here; the loop simply goes on with the
            // same buffer.
            if (step == WsTextStep::Message) handleMessage(message);
        } catch (const Poco::TimeoutException&) {
            // A timeout alone does not end the connection.
            continue;
        } catch (...) {
            return;
        }
    }
}

void GenericWebsocketImpl::handleMessage(const std::string& text) {
    uint64_t count = 0;
    // Collects the fields to report, so subscribers can be called after the lock is released; a
    // callback that calls tree would otherwise block on dataMutex_.
    std::map<std::string, std::string> changed;
    {
        std::lock_guard<std::mutex> lock(dataMutex_);
        lastMessage_ = text;
        count = ++count_;
        // Only the shown part of an older message is kept: 64 large messages would be gigabytes.
        history_.push_back(truncateForDisplay(text));
        while (history_.size() > kMaxHistory) history_.pop_front();
        try {
            const Poco::Dynamic::Var parsed = parseOutsideJson(text);
            // Arrays and plain values leave the fields untouched. Members missing from an object
            // keep their earlier value.
            if (parsed.type() == typeid(Poco::JSON::Object::Ptr)) {
                const auto object = parsed.extract<Poco::JSON::Object::Ptr>();
                std::vector<std::string> names;
                object->getNames(names);
                // With a sorted order, which new fields still fit under the caps does not depend
                // on the order of members in the message.
                std::sort(names.begin(), names.end());
                for (const auto& name : names) {
                    const std::string value = jsonValueToText(object->get(name));
                    const std::string* found = fields_.find(name);
                    // Unchanged values are not reported. After the put below, found is only tested
                    // for null, as the entry it points to may have changed.
                    if (found && *found == value) continue;
                    // A known field is reported even when its new value no longer fits.
                    if (fields_.put(name, value) || found) changed[name] = value;
                }
            }
        } catch (...) {
            // Not JSON: still a message, just without fields.
        }
    }

    // Returning no value skips that subscriber. Message and count subscribers are served on every
    // message, field subscribers only when their field is in changed.
    subscriptions_.notifyEach([&](const std::string& path) -> std::optional<std::string> {
        // Rules get the whole message; only the tree shows the cut text.
        if (endsWith(path, "/lastMessage")) return text;
        if (endsWith(path, "/count")) return std::to_string(count);
        const std::size_t at = path.find("/fields/");
        if (at == std::string::npos) return std::nullopt;
        // 8 is the length of "/fields/", so a path ending in /fields/temp looks up temp. The first
        // match counts, which keeps slashes inside a field name.
        const auto field = changed.find(path.substr(at + 8));
        if (field == changed.end()) return std::nullopt;
        return field->second;
    });
}

// Both endings queue the value exactly as given. Success means it was queued, not that it was
// sent; beyond 256 waiting frames the oldest are dropped.
Poco::JSON::Object::Ptr GenericWebsocketImpl::action(const std::string& path, const std::string& value) {
    if (!endsWith(path, "/send") && !endsWith(path, "/send-json"))
        return actionFailure("unknown path '" + path + "' (try /send)");
    if (state() != Connected) return actionFailure("websocket not connected");
    {
        std::lock_guard<std::mutex> lock(sendMutex_);
        sendQueue_.push_back(value);
        while (sendQueue_.size() > kMaxQueued) sendQueue_.pop_front();
    }
    // Without this the frame could wait until the one second wait in serveConnection runs out.
    waker_.wake();
    return actionAnswer(true, {});
}

bool GenericWebsocketImpl::subscribe(const std::string& path, ValueCallback callback) {
    // Registered before the current value is read, so a message arriving in between is not missed,
    // though its value may be delivered twice.
    subscriptions_.add(path, std::move(callback));
    std::string initial;
    {
        std::lock_guard<std::mutex> lock(dataMutex_);
        if (endsWith(path, "/lastMessage"))
            initial = lastMessage_;
        else if (endsWith(path, "/count"))
            initial = std::to_string(count_);
    }
    // Sent outside the lock. Before the first message lastMessage is empty and nothing is sent,
    // whereas the count starts with "0"; field paths get no initial value.
    if (!initial.empty()) subscriptions_.notify(path, initial);
    return true;
}

bool GenericWebsocketImpl::unsubscribe(const std::string& path) {
    return subscriptions_.remove(path);
}

Poco::JSON::Array::Ptr GenericWebsocketImpl::tree() {
    const NodeState current = state();
    uint64_t count = 0;
    std::string lastMessage;
    std::map<std::string, std::string> fields;
    std::string notice;
    std::deque<std::string> history;
    {
        // Copies everything in one locked step, so the count, message and fields belong together
        // and the slower tree building does not hold up the worker.
        std::lock_guard<std::mutex> lock(dataMutex_);
        count = count_;
        lastMessage = lastMessage_;
        fields = fields_.items();
        notice = fields_.notice();
        history = history_;
    }
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    addLeaf(children, "state", "string", nodeStateText(current), true);
    addLeaf(children, "url", "string", "ws://" + host() + ":" + std::to_string(port()) + "/", true);
    Poco::JSON::Object::Ptr countLeaf = new Poco::JSON::Object;
    countLeaf->set("name", "count");
    countLeaf->set("type", "integer");
    // Set directly so that the value stays a number instead of text.
    countLeaf->set("value", count);
    countLeaf->set("readonly", true);
    children->add(countLeaf);
    addLeaf(children, "lastMessage", "string", displayText(lastMessage), true);

    Poco::JSON::Array::Ptr fieldLeaves = new Poco::JSON::Array;
    for (const auto& [name, text] : fields) addLeaf(fieldLeaves, sanitizeUtf8(name), "string", displayText(text), true);
    addFolder(children, "fields", fieldLeaves);
    addNoticeLeaf(children, notice);

    Poco::JSON::Array::Ptr messageLeaves = new Poco::JSON::Array;
    std::size_t index = 0;
    // Newest first: entry 0 is the latest message, so a given message moves to a higher number
    // with each new one.
    for (auto it = history.rbegin(); it != history.rend(); ++it)
        addLeaf(messageLeaves, std::to_string(index++), "string", displayText(*it), true);
    addFolder(children, "messages", messageLeaves);

    Poco::JSON::Object::Ptr send = new Poco::JSON::Object;
    send->set("name", "send");
    send->set("type", "string");
    send->set("description", "Output: text frame to send. Use as Rule output target.");
    children->add(send);

    return deviceTree("WebSocket", children);
}

} // namespace tvq::nodes
