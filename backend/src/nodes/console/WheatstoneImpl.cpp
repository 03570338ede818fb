/*
 * Runs the connection to the surface in a worker loop: connect, queue the subscribe frames, then
 * alternate between sending queued frames and reading lines until the connection ends, pause and
 * start over. Callers of set and subscribe do not touch the socket; they push frames into
 * sendQueue_, which the worker empties. Received reports pass through handleLine into values_ and
 * on to the subscribers, so a value written with set appears in the tree only once the surface
 * reports it. valuesMutex_ guards the stored values, last message and count, pathsMutex_ the
 * subscribed paths.
 */
#include "nodes/console/WheatstoneImpl.h"

#include "core/PrintablePreview.h"
#include "nodes/common/ConnectAttempt.h"
#include "nodes/common/RetryPause.h"
#include "nodes/common/TreeBuilders.h"
#include "nodes/console/WheatstoneFrames.h"
#include "nodes/file/FileContent.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SocketAddress.h>

#include <vector>

namespace tvq::nodes {

namespace {

const std::string kInputsPrefix = "/Wheatstone/inputs/";

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// "<n>/<field>" of an input path, split at its first "/".
bool splitInputPath(const std::string& path, std::string& input, std::string& field) {
    if (!startsWith(path, kInputsPrefix)) return false;
    const std::string rest = path.substr(kInputsPrefix.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos) return false;
    input = rest.substr(0, slash);
    field = rest.substr(slash + 1);
    return true;
}

// The cut counts bytes and can fall inside a multi-byte character, so tree() sanitizes the result
// after cutting, not before.
std::string truncateLastMessage(const std::string& text) {
    if (text.size() <= 512) return text;
    return text.substr(0, 512) + "\xE2\x80\xA6";
}

} // namespace

// The longest key is a 10-byte input number plus "/fader"; sizeof counts the closing zero byte,
// hence 10 + 7 - 1 = 16 bytes.
WheatstoneImpl::WheatstoneImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                               Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger),
      values_("Wheatstone inputs",
              CapLimits{kMaxInputFields, kMaxStoredBytes, kMaxInputNumberBytes + sizeof "/fader" - 1, kMaxValueBytes},
              logger) {}

// The worker's functions use this object's members, so it has to be stopped before they are
// destroyed. The qualified name makes plain that no override of a derived class runs here.
WheatstoneImpl::~WheatstoneImpl() { WheatstoneImpl::disconnect(); }

const NodeTypeInfo& WheatstoneImpl::typeInfo() {
    static const NodeTypeInfo info{
        "wheatstone",
        "Wheatstone",
        "Wheatstone WheatNet-IP control surface \xE2\x80\x94 TCP text protocol (<INPUT:n|ON:1>), subscribe-driven",
        55777,
        Tcp,
        InOut};
    return info;
}

std::string WheatstoneImpl::type() const { return typeInfo().type; }
std::string WheatstoneImpl::displayName() const { return typeInfo().displayName; }
NodeTransport WheatstoneImpl::transport() const { return typeInfo().transport; }
NodeDirection WheatstoneImpl::direction() const { return typeInfo().direction; }

bool WheatstoneImpl::connect() {
    // A connect while the worker runs (the registry's retry) changes nothing.
    worker_.start([this] { setState(Connecting); }, [this] { runWorker(); },
                  [this](const std::string& reason) { markFailed("worker thread could not start: " + reason); });
    // True does not mean that the surface was reached; the outcome of the attempt shows in the
    // state.
    return true;
}

void WheatstoneImpl::disconnect() {
    // The wake ends the worker's wait for data early. The cleanup then drops stored values and
    // unsent frames, so that a later connect starts without them; subscribed paths are kept and
    // asked for again.
    worker_.stop([this] { waker_.wake(); },
                 [this] {
                     {
                         std::lock_guard<std::mutex> values(valuesMutex_);
                         values_.clear();
                         lastMessage_.clear();
                         messageCount_ = 0;
                     }
                     sendQueue_.clear();
                 });
    StubNode::disconnect();
}

void WheatstoneImpl::runWorker() {
    while (worker_.running().load()) {
        Poco::Net::StreamSocket socket;
        const auto open = [&] {
            socket.connect(Poco::Net::SocketAddress(host(), port()), Poco::Timespan(5, 0));
            socket.setReceiveTimeout(Poco::Timespan(1, 0));
            socket.setSendTimeout(Poco::Timespan(3, 0));
            socket.setNoDelay(true);
            // From here on set() accepts frames; they wait in the queue until serveConnection
            // runs.
            setState(Connected);
            // A logger that throws must not turn an established connection into a failed attempt.
            try {
                logger().information("Wheatstone connected: tcp://" + host() + ":" + std::to_string(port()));
            } catch (...) {
            }
        };
        if (!attemptConnect(logger(), "Wheatstone connect failed: ", open, "Wheatstone connect error: ")) {
            setState(Failed);
            pauseWhileRunning(worker_.running());
            continue;
        }

        // The surface sends reports for what was subscribed on this connection, so everything is
        // asked for anew each time: 32 inputs with two fields make 64 frames, sent by the first
        // pass of serveConnection.
        for (int n = 1; n <= 32; ++n) {
            sendQueue_.push(wheatstoneSubscribeFrame(std::to_string(n), "on"));
            sendQueue_.push(wheatstoneSubscribeFrame(std::to_string(n), "fader"));
        }
        // Copied so that pathsMutex_ is not held while frames are pushed. A subscribed path among
        // inputs 1 to 32 is simply asked for twice.
        std::set<std::string> paths;
        {
            std::lock_guard<std::mutex> lock(pathsMutex_);
            paths = subscribedPaths_;
        }
        for (const auto& path : paths) {
            std::string input, field;
            if (splitInputPath(path, input, field)) sendQueue_.push(wheatstoneSubscribeFrame(input, field));
        }

        serveConnection(socket);
        try {
            socket.close();
        } catch (...) {
        }
        // Still running means that the connection was lost rather than stopped: show Connecting
        // and pause before the next attempt.
        if (worker_.running().load()) {
            setState(Connecting);
            pauseWhileRunning(worker_.running());
        }
    }
    setState(Disconnected);
}

// Returns when the peer closes, on an error or when the worker is to stop; the caller closes the
// socket and decides whether to reconnect.
void WheatstoneImpl::serveConnection(Poco::Net::StreamSocket& socket) {
    // A new cutter for each connection, so half a line from the last one is not joined to the
    // first bytes of this one.
    WheatstoneLineCutter cutter;
    std::vector<char> buffer(8192);
    while (worker_.running().load()) {
        try {
            for (const auto& frame : sendQueue_.takeAll()) socket.sendBytes(frame.data(), static_cast<int>(frame.size()));
        } catch (...) {
            return;
        }
        try {
            // Without data the loop goes round again, which sends frames queued meanwhile and
            // notices a stop; the wait is limited to one second.
            if (!waitReadable(waker_, socket, Poco::Timespan(1, 0))) continue;
            const int n = socket.receiveBytes(buffer.data(), static_cast<int>(buffer.size()));
            if (n <= 0) return;
            for (const auto& line : cutter.feed(buffer.data(), static_cast<std::size_t>(n))) handleLine(line);
        } catch (const Poco::TimeoutException&) {
            continue;
        } catch (...) {
            // Whatever else is thrown, by the socket or out of handleLine, ends this connection
            // but not the worker thread.
            return;
        }
    }
}

// Lines that are no report still count and become the last message; they change no value and reach
// no subscriber.
void WheatstoneImpl::handleLine(const std::string& line) {
    const auto report = parseWheatstoneLine(line);
    {
        std::lock_guard<std::mutex> lock(valuesMutex_);
        ++messageCount_;
        lastMessage_ = line;
        if (report) values_.put(report->input + "/" + report->field, report->value);
    }
    // Notified after valuesMutex_ is released, because a callback may call tree() or disconnect(),
    // which lock it again. The path carries the number as received, so a report for "03" goes to
    // ".../03/on" and not to ".../3/on".
    if (report) subscriptions_.notify(kInputsPrefix + report->input + "/" + report->field, report->value);
}

// True means that the frame was queued, not that the surface took it.
bool WheatstoneImpl::set(const std::string& path, const std::string& value) {
    if (state() != Connected) {
        logger().warning("Wheatstone set: not connected");
        return false;
    }
    if (path == "/Wheatstone/raw") {
        std::string frame = value;
        // The line feed ends a frame, so a raw value without one gets it here.
        if (frame.empty() || frame.back() != '\n') frame += '\n';
        sendQueue_.push(std::move(frame));
        return true;
    }
    if (!startsWith(path, kInputsPrefix)) {
        logger().warning("Wheatstone set: bad path '" + path + "'");
        return false;
    }
    std::string input, field;
    if (!splitInputPath(path, input, field) || !isWheatstoneInputNumber(input)) return false;
    if (field == "on") {
        // For input 3 the value "off" gives <INPUT:3|ON:0> and "127" gives <INPUT:3|ON:1>.
        sendQueue_.push(wheatstoneOnFrame(input, wheatstoneOnFlag(value)));
        return true;
    }
    if (field == "fader") {
        // The fader value goes into the frame unchanged, so characters that would end or split the
        // frame are refused first.
        const std::string reason = wheatstoneFaderRefusal(value);
        if (!reason.empty()) {
            logger().warning("Wheatstone set refused: fader value " + reason + " ('" +
                             printablePreview(value, 200, true) + "')");
            return false;
        }
        sendQueue_.push(wheatstoneFaderFrame(input, value));
        return true;
    }
    logger().warning("Wheatstone set: unknown field '" + field + "'");
    return false;
}

bool WheatstoneImpl::subscribe(const std::string& path, ValueCallback callback) {
    std::string input, field;
    if (!splitInputPath(path, input, field) || !isWheatstoneInputNumber(input) || (field != "on" && field != "fader"))
        return false;
    // The callback is added before the frame is queued, so that the report answering it finds its
    // subscriber.
    subscriptions_.add(path, std::move(callback));
    {
        std::lock_guard<std::mutex> lock(pathsMutex_);
        // Stored in any connection state, so a path subscribed while disconnected is asked for
        // once a connection is made. Several subscriptions to one path leave one entry.
        subscribedPaths_.insert(path);
    }
    sendQueue_.push(wheatstoneSubscribeFrame(input, field));
    return true;
}

// Sends nothing to the surface, which may go on reporting the input; the path is just not asked
// for on its own account at the next connection.
bool WheatstoneImpl::unsubscribe(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(pathsMutex_);
        subscribedPaths_.erase(path);
    }
    return subscriptions_.remove(path);
}

Poco::JSON::Array::Ptr WheatstoneImpl::tree() {
    std::map<std::string, std::string> values;
    std::string lastMessage;
    std::string notice;
    uint64_t count = 0;
    {
        // Everything is copied under one lock, so count, last message and values belong together
        // and the JSON is built without blocking handleLine.
        std::lock_guard<std::mutex> lock(valuesMutex_);
        values = values_.items();
        notice = values_.notice();
        lastMessage = lastMessage_;
        count = messageCount_;
    }
    const NodeState current = state();
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    addLeaf(children, "state", "string", nodeStateText(current), true);
    addLeaf(children, "url", "string", "tcp://" + host() + ":" + std::to_string(port()), true);
    addLeaf(children, "count", "integer", std::to_string(count), true);
    addLeaf(children, "lastMessage", "string", sanitizeUtf8(truncateLastMessage(lastMessage)), true);
    // One folder per input in text order ("1", "10", "2"), fields "fader" before "on".
    Poco::JSON::Array::Ptr inputs = new Poco::JSON::Array;
    Poco::JSON::Array::Ptr fields;
    std::string current_input;
    for (const auto& [key, value] : values) {
        const std::size_t slash = key.find('/');
        if (slash == std::string::npos) continue;
        const std::string input = key.substr(0, slash);
        // Comparing with the previous input is enough to group the fields: "/" sorts before the
        // digits, so "1/fader" and "1/on" both come before "10/fader" and no input is met twice.
        if (!fields || input != current_input) {
            fields = new Poco::JSON::Array;
            current_input = input;
            addFolder(inputs, input, fields);
        }
        addLeaf(fields, key.substr(slash + 1), "string", sanitizeUtf8(value), false);
    }
    addFolder(children, "inputs", inputs);
    addLeaf(children, "raw", "string", "", false);
    addNoticeLeaf(children, notice);
    return deviceTree("Wheatstone", children);
}

} // namespace tvq::nodes
