#pragma once
#include "core/StubNode.h"
#include "nodes/common/SocketWaker.h"
#include "nodes/common/SubscriberMap.h"

#include <Poco/Exception.h>
#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tvq::nodes {

// Raw UDP with one target: every write of "/send" goes out as one datagram to host:port,
// every datagram from the target host that arrives on the node's (ephemeral) local port
// becomes "/UDP/lastMessage". One receive thread owns the socket's input and sends what is
// queued; a write that finds nothing queued and that thread not sending is passed to the
// kernel by the writer itself, without blocking and under the queue's lock, which keeps the
// order and spares the thread a wake-up per write. A write that finds the queue full waits
// briefly for a batch of the thread's in flight, and when the thread is not sending sends
// the queue itself, as far as the kernel takes it; only then is the oldest datagram dropped
// to make room (see makeRoom).
class UdpGenericImpl : public StubNode {
public:
    UdpGenericImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                   Poco::Logger* logger);
    ~UdpGenericImpl() override;

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;

    bool connect() override;
    void disconnect() override;
    Poco::JSON::Array::Ptr tree() override;
    Poco::JSON::Object::Ptr action(const std::string& path, const std::string& value) override;
    bool subscribe(const std::string& path, ValueCallback callback) override;
    bool unsubscribe(const std::string& path) override;
    bool set(const std::string& path, const std::string& value) override;

    static constexpr std::size_t kMaxQueued = 256;
    // Batches sent in one go before the thread looks at its socket and its stop flag again:
    // a stream of writes that never lets the queue run empty must not starve either.
    static constexpr int kRoundsBeforeReceive = 16;
    // How long a write that finds the queue full waits for the thread's batch in flight to go
    // out before it drops the oldest datagram (the thread may have been preempted mid-send).
    static constexpr std::chrono::milliseconds kFullQueueWait{10};

private:
    // What the receive thread knows of the sender of the datagrams it took last, so that a
    // stream from one peer is checked and formatted once, not once per datagram.
    struct SenderSeen {
        sockaddr_storage address{};
        socklen_t length = 0;
        bool accepted = false;
        std::string text;
    };

    void receiveLoop();
    // Sends what is queued until the queue is empty, then marks the thread as about to wait;
    // true when it stopped after kRoundsBeforeReceive batches with writes still coming (the
    // thread must not wait then: no writer wakes it). `batch` is the thread's own, kept from
    // round to round so that a round allocates nothing.
    bool sendQueued(std::deque<std::string>& batch);
    // A write found the queue full: waits up to kFullQueueWait for a batch of the thread's to
    // go out, then, when the thread is not sending (it has not woken yet), sends what the
    // kernel takes of the queue at once, oldest first. `lock` holds the queue's lock, which
    // keeps the order.
    void makeRoom(std::unique_lock<std::mutex>& lock);
    // Checks, records and hands on one received datagram; `payload` is the thread's own
    // text, reused so that a datagram allocates nothing here.
    void deliver(std::string_view datagram, const sockaddr* sender, socklen_t senderLength, SenderSeen& seen,
                 std::string& payload);
    void notifySubscribers(const std::string& path, const std::string& value);
    void logSendFailure(const Poco::Exception& e);
    // Logs a failed send given as a socket error code, as the failure of the thread's send.
    void logSendFailure(int code);
    // Datagrams are taken only from the target's host; the others are counted here and dropped.
    void countDropped(const std::string& senderText);

    std::mutex lifecycleMutex_;
    std::thread receiveThread_;
    std::atomic<bool> running_{false};
    std::unique_ptr<Poco::Net::DatagramSocket> socket_;
    Poco::Net::SocketAddress target_;

    std::mutex queueMutex_;
    std::deque<std::string> queue_;
    // The receive thread found the queue empty and waits (or is about to): the next write
    // wakes it. While it works it sends what is queued before it waits again, so writes
    // then need no wake-up, which costs a loopback datagram each.
    bool waitingForWrites_ = false;
    // The receive thread is sending a batch it took from the queue: writes queue behind it.
    bool threadSending_ = false;
    // The socket is open and writers may send on it (see set); cleared before it closes.
    bool writersMaySend_ = false;
    // Writes waiting in makeRoom, and how they learn that the thread took a batch or stopped.
    int writersWaiting_ = 0;
    std::condition_variable batchTaken_;
    // The receive thread's batch of datagrams being sent (see sendQueued). Made with the
    // node, so that an idle receive thread allocates nothing and gets no allocator cache.
    std::deque<std::string> sending_;
    SocketWaker waker_;

    mutable std::mutex statsMutex_;
    std::string lastMessage_;
    std::string lastSender_;
    std::string lastSent_;
    uint64_t count_ = 0;
    uint64_t dropped_ = 0;
    int32_t localPort_ = 0;

    SubscriberMap subscribers_;
};

// Removes a leading "/UDP-Generic" or else "/UDP" (a plain prefix test).
std::string stripUdpPrefix(const std::string& path);

} // namespace tvq::nodes
