#include "nodes/message/UdpGenericImpl.h"

#include "nodes/common/EphemeralUdpSocket.h"
#include "nodes/common/ActionAnswer.h"
#include "nodes/common/DatagramBatch.h"
#include "nodes/common/InputBacklog.h"
#include "nodes/common/NodeThread.h"
#include "nodes/common/ReceiveBuffer.h"
#include "nodes/common/SocketError.h"
#include "nodes/common/TreeBuilders.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace tvq::nodes {

std::string stripUdpPrefix(const std::string& path) {
    if (path.rfind("/UDP-Generic", 0) == 0) return path.substr(12);
    if (path.rfind("/UDP", 0) == 0) return path.substr(4);
    return path;
}

UdpGenericImpl::UdpGenericImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                               Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

UdpGenericImpl::~UdpGenericImpl() { UdpGenericImpl::disconnect(); }

const NodeTypeInfo& UdpGenericImpl::typeInfo() {
    static const NodeTypeInfo info{"udp-generic", "UDP Generic",
                                   "Raw UDP send/receive — universelles Rule-Ziel fuer beliebige UDP-Endpunkte ohne eingebautes Protokoll/Framing",
                                   5000, Udp, Out};
    return info;
}

std::string UdpGenericImpl::type() const { return typeInfo().type; }
std::string UdpGenericImpl::displayName() const { return typeInfo().displayName; }
NodeTransport UdpGenericImpl::transport() const { return typeInfo().transport; }
NodeDirection UdpGenericImpl::direction() const { return typeInfo().direction; }

bool UdpGenericImpl::connect() {
    std::lock_guard<std::mutex> lock(lifecycleMutex_);
    if (running_.exchange(true)) return true;
    setState(Connecting);
    int32_t localPort = 0;
    int receiveBuffer = 0;
    try {
        Poco::Net::SocketAddress target(host(), port());
        const bool v6 = target.family() == Poco::Net::SocketAddress::IPv6;
        auto socket = std::make_unique<Poco::Net::DatagramSocket>(ephemeralUdpSocket(v6));
        localPort = socket->address().port();
        receiveBuffer = requestReceiveBuffer(*socket);
        socket_ = std::move(socket);
        target_ = target;
        std::lock_guard<std::mutex> stats(statsMutex_);
        localPort_ = localPort;
    } catch (const Poco::Exception& e) {
        logger().warning("UDP-Generic connect failed: " + e.displayText());
        running_ = false;
        setState(Failed);
        return false;
    } catch (...) {
        running_ = false;
        setState(Failed);
        return false;
    }
    {
        std::lock_guard<std::mutex> queueLock(queueMutex_);
        waitingForWrites_ = false; // until the thread has looked at the queue
        threadSending_ = false;
        writersMaySend_ = true;
    }
    setState(Connected);
    try {
        logger().information("UDP-Generic target: " + host() + ":" + std::to_string(port()) + " (local port " +
                             std::to_string(localPort) + ")");
        if (logger().debug())
            logger().debug("UDP-Generic receive buffer: asked " + std::to_string(kBurstReceiveBufferBytes) +
                           " bytes, got " + std::to_string(receiveBuffer) + " bytes");
    } catch (...) {
    }
    try {
        receiveThread_ = startNodeThread(id_, [this] { receiveLoop(); });
    } catch (const std::exception& e) {
        // Without its thread the node can neither send nor receive.
        try {
            logger().error(std::string("UDP-Generic receive thread could not start: ") + e.what());
        } catch (...) {
        }
        running_ = false;
        {
            std::lock_guard<std::mutex> queueLock(queueMutex_);
            writersMaySend_ = false;
        }
        socket_.reset();
        setState(Failed);
        return false;
    }
    return true;
}

void UdpGenericImpl::disconnect() {
    std::lock_guard<std::mutex> lock(lifecycleMutex_);
    if (running_.exchange(false)) {
        {
            // From here on writers only queue, and none is sending: the socket may close.
            std::lock_guard<std::mutex> queueLock(queueMutex_);
            writersMaySend_ = false;
            batchTaken_.notify_all();
        }
        waker_.wake();
        try {
            if (receiveThread_.joinable()) receiveThread_.join();
        } catch (...) {
        }
        try {
            if (socket_) socket_->close();
        } catch (...) {
        }
        socket_.reset();
        sending_.clear(); // the thread has ended: nothing of a round it left is sent later
        std::lock_guard<std::mutex> queueLock(queueMutex_);
        queue_.clear();
    }
    StubNode::disconnect();
}

bool UdpGenericImpl::sendQueued(std::deque<std::string>& batch) {
    // Writes that arrive while a batch goes out need no wake-up; they are sent by the next
    // round, and only a round that finds the queue empty lets the thread wait. It then sleeps
    // rather than looking again and again: a writer wakes it, and one that finds the queue
    // full before it has woken sends the queue itself (makeRoom).
    for (int rounds = 0;; ++rounds) {
        // A stop, or a stream that keeps the queue from running empty, hands the thread back
        // to the receive loop, which checks the flag and takes waiting datagrams.
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            threadSending_ = false; // the batch before (if any) is out
            // A write waiting for room finds it now, in the queue or as the thread's to give.
            if (writersWaiting_ > 0) batchTaken_.notify_all();
            if (!running_) return false;
            if (rounds == kRoundsBeforeReceive) return true;
            waitingForWrites_ = queue_.empty();
            if (waitingForWrites_) return false;
            batch.swap(queue_);
            threadSending_ = true;
        }
        sendDatagrams(*socket_, target_, batch, [this](const Poco::Exception& e) { logSendFailure(e); });
        batch.clear();
    }
}

void UdpGenericImpl::makeRoom(std::unique_lock<std::mutex>& lock) {
    const auto full = [this] { return queue_.size() >= kMaxQueued; };
    if (full() && threadSending_ && writersMaySend_) {
        ++writersWaiting_;
        batchTaken_.wait_for(lock, kFullQueueWait, [&] { return !full() || !threadSending_ || !writersMaySend_; });
        --writersWaiting_;
    }
    if (!full() || threadSending_ || !writersMaySend_) return;
    const std::size_t done =
        sendDatagramsNow(*socket_, target_, queue_, [this](const Poco::Exception& e) { logSendFailure(e); });
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(done));
}

void UdpGenericImpl::logSendFailure(const Poco::Exception& e) {
    try {
        logger().warning("UDP-Generic send failed: " + e.displayText());
    } catch (...) {
    }
}

void UdpGenericImpl::logSendFailure(int code) {
    try {
        throwSocketError(code);
    } catch (const Poco::Exception& e) {
        logSendFailure(e);
    }
}

void UdpGenericImpl::countDropped(const std::string& senderText) {
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(statsMutex_);
        first = dropped_++ == 0;
    }
    if (first) {
        try {
            logger().warning("UDP-Generic: dropping datagrams from " + senderText + " (only " +
                             target_.host().toString() + " is accepted)");
        } catch (...) {
        }
    }
}

void UdpGenericImpl::receiveLoop() {
    try {
        socket_->setReceiveTimeout(Poco::Timespan(1, 0));
    } catch (...) {
    }
    // Made at the first datagram: an idle node (most of them, in a large installation)
    // keeps no receive buffers, and its thread's stack stays a few pages deep.
    std::unique_ptr<DatagramReceiveBatch> batch;
    SenderSeen seen;
    std::string payload;
    bool backlog = false;  // the last receive filled the batch: more is most likely waiting
    while (running_) {
        // With writes still coming the thread only looks whether a datagram waits.
        const bool sendingOn = sendQueued(sending_);
        try {
            // With a backlog the wait would return at once, as it does for bytes waiting.
            if (!backlog && !waitReadable(waker_, *socket_, Poco::Timespan(sendingOn ? 0 : 1, 0))) continue;
        } catch (...) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        backlog = false;
        int received = 0;
        try {
            if (!batch) batch = std::make_unique<DatagramReceiveBatch>();
            received = batch->receive(*socket_);
        } catch (const Poco::TimeoutException&) {
            continue;
        } catch (const Poco::Exception& e) {
            logger().warning("UDP-Generic receive error: " + e.displayText());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        } catch (...) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        backlog = received == DatagramReceiveBatch::kSlots;
        InputBacklog::markAfterReceive(received);
        for (int i = 0; i < received && running_; ++i)
            deliver(batch->payload(i), batch->sender(i), batch->senderLength(i), seen, payload);
    }
}

void UdpGenericImpl::deliver(std::string_view datagram, const sockaddr* sender, socklen_t senderLength,
                             SenderSeen& seen, std::string& payload) {
    if (datagram.empty()) return;
    if (senderLength != seen.length || std::memcmp(sender, &seen.address, senderLength) != 0) {
        std::memcpy(&seen.address, sender, std::min<std::size_t>(senderLength, sizeof seen.address));
        seen.length = senderLength;
        seen.accepted = false;
        seen.text.clear();
        try {
            const Poco::Net::SocketAddress address(sender, senderLength);
            seen.accepted = address.host() == target_.host();
            seen.text = address.toString();
        } catch (...) {
        }
    }
    if (!seen.accepted) {
        countDropped(seen.text);
        return;
    }
    payload.assign(datagram);
    {
        std::lock_guard<std::mutex> lock(statsMutex_);
        lastMessage_ = payload;
        lastSender_ = seen.text;
        ++count_;
    }
    // Made once: a path past the short-string size would be allocated for every datagram.
    static const std::string kLastMessagePath = "/UDP/lastMessage";
    notifySubscribers(kLastMessagePath, payload);
}

void UdpGenericImpl::notifySubscribers(const std::string& path, const std::string& value) {
    const std::string stripped = stripUdpPrefix(path);
    // One reference captured: the callable fits std::function's own room, so a datagram does not
    // allocate it on the heap.
    const struct {
        const std::string& path;
        const std::string& stripped;
        const std::string& value;
    } asked{path, stripped, value};
    subscribers_.notifyEach([&asked](const std::string& subscribed) -> std::optional<std::string> {
        if (subscribed == asked.path || stripUdpPrefix(subscribed) == asked.stripped) return asked.value;
        return std::nullopt;
    });
}

bool UdpGenericImpl::set(const std::string& path, const std::string& value) {
    if (state() != Connected) {
        logger().warning("UDP-Generic set: not connected");
        return false;
    }
    if (stripUdpPrefix(path) != "/send") {
        logger().warning("UDP-Generic set: bad path '" + path + "'");
        return false;
    }
    bool wake = false;
    int sendError = 0;
    {
        std::unique_lock<std::mutex> lock(queueMutex_);
        // Nothing is ahead of this value: sending it here, under the lock, keeps the order and
        // costs one system call, where the thread's way costs a loopback datagram to wake it,
        // its wake-up and its reads. A send that would block goes the thread's way instead,
        // and so do the writes of a caller that is behind with its own input (the receive
        // thread of another node at a high rate): this node's thread then sends them in
        // batches while the caller goes on with its input.
        const bool sendHere =
            writersMaySend_ && !threadSending_ && queue_.empty() && !InputBacklog::callerIsBehind();
        if (sendHere) sendError = sendDatagramNow(*socket_, target_, value);
        if (!sendHere || sendError == EAGAIN) {
            sendError = 0;
            // Rather than drop what the kernel could still take: the thread may be slow to
            // wake, or be held up mid-send, on a busy machine while a fast writer fills the queue.
            if (queue_.size() >= kMaxQueued) makeRoom(lock);
            while (queue_.size() >= kMaxQueued) queue_.pop_front();
            queue_.push_back(value);
            wake = std::exchange(waitingForWrites_, false);
        }
    }
    if (wake) waker_.wake();
    if (sendError != 0) logSendFailure(sendError); // lost, as a failed send of the thread is
    std::lock_guard<std::mutex> lock(statsMutex_);
    lastSent_ = value;
    return true;
}

Poco::JSON::Object::Ptr UdpGenericImpl::action(const std::string& path, const std::string& value) {
    const bool ok = static_cast<INode*>(this)->set(path, value);
    return actionAnswer(ok, "UDP-Generic action failed (path '" + path + "')");
}

bool UdpGenericImpl::subscribe(const std::string& path, ValueCallback callback) {
    subscribers_.add(path, std::move(callback));
    return true;
}

bool UdpGenericImpl::unsubscribe(const std::string& path) {
    return subscribers_.remove(path);
}

Poco::JSON::Array::Ptr UdpGenericImpl::tree() {
    std::string lastMessage, lastSender, lastSent;
    uint64_t count = 0, dropped = 0;
    int32_t localPort = 0;
    {
        std::lock_guard<std::mutex> lock(statsMutex_);
        lastMessage = lastMessage_;
        lastSender = lastSender_;
        lastSent = lastSent_;
        count = count_;
        dropped = dropped_;
        localPort = localPort_;
    }
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    addLeaf(children, "state", "string", nodeStateText(state()), true);
    addLeaf(children, "target", "string", "udp://" + host() + ":" + std::to_string(port()), true);
    addLeaf(children, "localPort", "integer", std::to_string(localPort), true);
    addLeaf(children, "count", "integer", std::to_string(count), true);
    addLeaf(children, "dropped", "integer", std::to_string(dropped), true);
    addLeaf(children, "lastMessage", "string", truncateForDisplay(lastMessage), true);
    addLeaf(children, "lastSender", "string", lastSender, true);
    addLeaf(children, "send", "string", truncateForDisplay(lastSent), false);
    return deviceTree("UDP", children);
}

} // namespace tvq::nodes
