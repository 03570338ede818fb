/*
 * Serves a generated Ember+ tree over TCP, so that a consumer can be tested against very large,
 * slow or withheld replies. An acceptor thread starts one thread per connection; that thread
 * decodes S101 frames into Glow requests, and answer counts each GetDirectory, waits at the gate
 * while replies are held, pauses and sends what replyTo builds. The mutex and condition variable
 * connect these threads with the test, which calls waitRequests and release. Replies are computed
 * from the shape on demand, so the tree is not stored.
 */
#pragma once
#include "nodes/console/ember/Glow.h"
#include "nodes/console/ember/GlowReader.h"
#include "nodes/console/ember/GlowRequests.h"
#include "nodes/console/ember/S101.h"

#include <Poco/Exception.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tvq::test {

// An Ember+ provider with a huge generated tree on 127.0.0.1, for the bounds of the
// consumer's tree requests: the root holds `nodes` nodes ("Channel n"), each holding
// `parameters` integer parameters ("Parameter p"). Every connection is served on its own
// thread; every GetDirectory is answered (after `pause`, and not before release() while
// held), replies split into S101 packets of 1 KiB as providers send them. Header-only: it
// needs the node library, which the support library does not link.
class EmberTreeFlood {
public:
    struct Shape {
        int nodes = 1000;
        int parameters = 1000;
        std::chrono::milliseconds pause{0};
        bool held = false;
    };

    explicit EmberTreeFlood(Shape shape, uint16_t port = 0)
        : shape_(shape), held_(shape.held), server_(Poco::Net::SocketAddress("127.0.0.1", port)) {
        // With port 0 the system picks a free port, so the real one is read back from the bound
        // socket.
        port_ = server_.address().port();
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~EmberTreeFlood() {
        // The order matters. Clearing running_ ends the loops, and release wakes answers still
        // waiting at the gate. The acceptor is joined before served_ is walked, because it may
        // still add threads to it, and the server socket is closed once the acceptor no longer
        // polls it.
        running_ = false;
        release();
        acceptor_.join();
        for (std::thread& t : served_) t.join();
        server_.close();
    }

    EmberTreeFlood(const EmberTreeFlood&) = delete;
    EmberTreeFlood& operator=(const EmberTreeFlood&) = delete;

    uint16_t port() const { return port_; }
    int connections() const { return connections_; }
    int requests() const { return requests_; }
    std::size_t bytesSent() const { return bytesSent_; }

    // Lets held replies go.
    void release() {
        {
            // Changed under the mutex, so a thread that has just checked held_ and is about to
            // sleep does not miss the notification.
            std::lock_guard<std::mutex> lock(mutex_);
            held_ = false;
        }
        gate_.notify_all();
    }
    bool waitRequests(int n, std::chrono::seconds within = std::chrono::seconds(30)) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Counts requests that have arrived, including those whose replies are still held. Gives
        // false when the time runs out first.
        return gate_.wait_for(lock, within, [&] { return requests_.load() >= n; });
    }

    // The reply to a GetDirectory on the path: the root's nodes, or one node (as a qualified
    // node) with its parameters; nothing below the parameters.
    std::vector<uint8_t> replyTo(const std::vector<uint32_t>& path) const {
        namespace glow = tvq::nodes::ember::glow;
        using tvq::nodes::ember::GlowElement;
        using tvq::nodes::ember::GlowValue;
        GlowElement root;
        root.type = glow::RootElementCollection;
        if (path.empty()) {
            for (int n = 1; n <= shape_.nodes; ++n) {
                GlowElement node;
                node.type = glow::Node;
                node.number = n;
                node.identifier = "Channel " + std::to_string(n);
                root.children.push_back(std::move(node));
            }
        } else if (path.size() == 1 && path[0] >= 1 && path[0] <= static_cast<uint32_t>(shape_.nodes)) {
            GlowElement node;
            node.type = glow::QualifiedNode;
            node.path = path;
            node.identifier = "Channel " + std::to_string(path[0]);
            node.hasChildren = true;
            for (int p = 1; p <= shape_.parameters; ++p) {
                GlowElement parameter;
                parameter.type = glow::Parameter;
                parameter.number = p;
                parameter.identifier = "Parameter " + std::to_string(p);
                // The values run upwards from -49: parameter 50 has 0 and parameter 1000 has 950.
                parameter.value = GlowValue::ofInteger(p - 50);
                parameter.access = 3;
                node.children.push_back(std::move(parameter));
            }
            root.children.push_back(std::move(node));
        }
        // For a path that matches no node the root stays empty, but it is still encoded and sent,
        // so the consumer gets an answer.
        const std::vector<uint8_t> payload = tvq::nodes::ember::encodeGlow(root);
        std::vector<uint8_t> stream;
        // The test for pos == 0 yields one frame even for an empty payload. A payload of 2500
        // bytes gives frames of 1024, 1024 and 452 bytes.
        for (std::size_t pos = 0; pos == 0 || pos < payload.size(); pos += 1024) {
            const std::size_t n = std::min<std::size_t>(1024, payload.size() - pos);
            const auto frame = tvq::nodes::ember::encodeS101Frame(payload.data() + pos, n);
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
        return stream;
    }

private:
    void acceptLoop() {
        while (running_) {
            try {
                // The 50 ms limit lets the loop look at running_ again when nobody connects.
                if (!server_.poll(Poco::Timespan(0, 50000), Poco::Net::Socket::SELECT_READ)) continue;
                Poco::Net::StreamSocket socket = server_.acceptConnection();
                ++connections_;
                // Copies of a Poco socket share one connection, so the captured copy stays usable
                // after the local variable is gone.
                served_.emplace_back([this, socket]() mutable { serve(socket); });
            } catch (const Poco::Exception&) {
            }
        }
    }

    static bool sendAll(Poco::Net::StreamSocket& socket, const std::vector<uint8_t>& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const int n = socket.sendBytes(bytes.data() + sent, static_cast<int>(bytes.size() - sent));
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    void answer(Poco::Net::StreamSocket& socket, const tvq::nodes::ember::GlowElement& request) {
        namespace glow = tvq::nodes::ember::glow;
        if (request.children.size() != 1) return;
        const auto& e = request.children[0];
        std::vector<uint32_t> path;
        // Two request forms are answered: a qualified node holding one GetDirectory command, which
        // asks for that node's path, and a bare GetDirectory, which leaves the path empty and so
        // means the root. Others get no reply and are not counted.
        if (e.type == glow::QualifiedNode && e.children.size() == 1 && e.children[0].number == glow::GetDirectory)
            path = e.path;
        else if (!(e.type == glow::Command && e.number == glow::GetDirectory))
            return;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ++requests_;
            gate_.notify_all();
            // The request is counted before this wait, so a test can see it arrive while its reply
            // is held. Waiting gives up the mutex, so other connections and release can proceed.
            gate_.wait(lock, [&] { return !held_ || !running_; });
        }
        if (shape_.pause.count() > 0) std::this_thread::sleep_for(shape_.pause);
        const std::vector<uint8_t> reply = replyTo(path);
        // Counts replies that went out whole; keep-alive answers are not included.
        if (sendAll(socket, reply)) bytesSent_ += reply.size();
    }

    void serve(Poco::Net::StreamSocket socket) {
        tvq::nodes::ember::S101Decoder decoder;
        // Requests are gathered while the decoder runs and answered afterwards, in order of
        // arrival. As answer may block at the gate, this connection reads nothing more in the
        // meantime, keep-alives included.
        std::vector<tvq::nodes::ember::GlowElement> pending;
        tvq::nodes::ember::GlowReader reader(
            [&](tvq::nodes::ember::GlowElement&& request) { pending.push_back(std::move(request)); });
        uint8_t buffer[4096];
        // An exception that left a thread's function would end the whole test program, so a lost
        // connection just ends this loop.
        try {
            while (running_) {
                if (!socket.poll(Poco::Timespan(0, 50000), Poco::Net::Socket::SELECT_READ)) continue;
                const int n = socket.receiveBytes(buffer, sizeof buffer);
                if (n <= 0) break;
                decoder.feed(buffer, static_cast<std::size_t>(n), [&](const uint8_t* m, std::size_t size) {
                    // Keep-alive requests are answered here at once, without passing the gate or
                    // the pause; the size is checked before the third byte is read.
                    if (size >= 4 && m[2] == 0x01) sendAll(socket, tvq::nodes::ember::encodeKeepAliveResponse());
                    else tvq::nodes::ember::handleS101Message(m, size, reader, {});
                });
                for (const auto& request : pending) answer(socket, request);
                pending.clear();
            }
        } catch (const Poco::Exception&) {
        }
        try {
            socket.close();
        } catch (...) {
        }
    }

    const Shape shape_;
    std::atomic<bool> running_{true};
    std::mutex mutex_;
    std::condition_variable gate_;
    bool held_;
    std::atomic<int> requests_{0};  // raised under mutex_, so waits on gate_ see it
    std::atomic<int> connections_{0};
    std::atomic<std::size_t> bytesSent_{0};
    Poco::Net::ServerSocket server_;
    uint16_t port_ = 0;
    std::thread acceptor_;
    std::list<std::thread> served_;  // touched by the acceptor only until it is joined
};

} // namespace tvq::test
