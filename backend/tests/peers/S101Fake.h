#pragma once
#include "nodes/console/ember/Glow.h"
#include "nodes/console/ember/GlowReader.h"
#include "nodes/console/ember/GlowRequests.h"
#include "nodes/console/ember/S101.h"

#include <Poco/Exception.h>
#include <Poco/Net/SocketAddress.h>

#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <optional>
#include <vector>

namespace tvq::test {

// A raw Ember+ provider of our own on 127.0.0.1 for what a real one cannot show: exact
// bytes, malformed frames, silence, split messages. It accepts one connection at a time,
// decodes what the consumer sends (Glow requests, KeepAlive frames) and lets the test
// answer with any bytes. Header-only: it needs the node library, which the support
// library does not link.
class S101Fake {
public:
    // Called on the fake's thread for every Glow request; may call send().
    using RequestHandler = std::function<void(const tvq::nodes::ember::GlowElement& request)>;

    // Listens on the port, or on a free one for 0.
    explicit S101Fake(uint16_t port = 0);
    ~S101Fake();

    uint16_t port() const { return port_; }
    void onRequest(RequestHandler handler);
    void answerKeepAlive(bool answer) { answerKeepAlive_ = answer; }

    // Sends raw bytes on the current connection (nothing when there is none).
    void send(const std::vector<uint8_t>& bytes);
    // Sends one single-packet EmBER frame with the encoded Glow root collection.
    void sendGlow(const tvq::nodes::ember::GlowElement& rootCollection);
    // Closes the current connection (the listener stays).
    void dropConnection();

    std::vector<tvq::nodes::ember::GlowElement> requests();
    bool waitRequests(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    bool waitConnections(int n, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    int connections() const { return connections_; }
    int keepAliveRequests() const { return keepAliveRequests_; }
    int keepAliveResponses() const { return keepAliveResponses_; }

private:
    void run();
    void serve(Poco::Net::StreamSocket socket);

    Poco::Net::ServerSocket server_;
    uint16_t port_ = 0;
    std::atomic<bool> running_{true};
    std::atomic<bool> answerKeepAlive_{true};
    std::atomic<bool> drop_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> keepAliveRequests_{0};
    std::atomic<int> keepAliveResponses_{0};
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::unique_ptr<Poco::Net::StreamSocket> current_;
    std::mutex sendMutex_;
    RequestHandler handler_;
    std::vector<tvq::nodes::ember::GlowElement> requests_;
    std::thread thread_;
};

// The numeric path a GetDirectory asks for; nullopt for other requests.
inline std::optional<std::vector<uint32_t>> directoryPath(const tvq::nodes::ember::GlowElement& request) {
    namespace glow = tvq::nodes::ember::glow;
    if (request.children.size() != 1) return std::nullopt;
    const tvq::nodes::ember::GlowElement& e = request.children[0];
    if (e.type == glow::Command && e.number == glow::GetDirectory) return std::vector<uint32_t>{};
    if (e.type == glow::QualifiedNode && e.children.size() == 1 && e.children[0].number == glow::GetDirectory)
        return e.path;
    return std::nullopt;
}

// The root collection of a request or reply holding the given elements.
tvq::nodes::ember::GlowElement glowRoot(std::vector<tvq::nodes::ember::GlowElement> elements);
// A parameter (number, identifier, value) and a node (number, identifier, children).
tvq::nodes::ember::GlowElement glowParameter(int32_t number, const std::string& identifier,
                                             tvq::nodes::ember::GlowValue value);
tvq::nodes::ember::GlowElement glowNode(int32_t number, const std::string& identifier,
                                        std::vector<tvq::nodes::ember::GlowElement> children = {});

namespace ember = tvq::nodes::ember;



inline S101Fake::S101Fake(uint16_t port) : server_(Poco::Net::SocketAddress("127.0.0.1", port)) {
    port_ = server_.address().port();
    thread_ = std::thread([this] { run(); });
}

inline S101Fake::~S101Fake() {
    running_ = false;
    thread_.join();
    server_.close();
}

inline void S101Fake::onRequest(RequestHandler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

inline void S101Fake::send(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (!current_) return;
    try {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const int n = current_->sendBytes(bytes.data() + sent, static_cast<int>(bytes.size() - sent));
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    } catch (const Poco::Exception&) {
    }
}

inline void S101Fake::sendGlow(const ember::GlowElement& rootCollection) {
    const std::vector<uint8_t> payload = ember::encodeGlow(rootCollection);
    send(ember::encodeS101Frame(payload.data(), payload.size()));
}

inline void S101Fake::dropConnection() { drop_ = true; }

inline std::vector<ember::GlowElement> S101Fake::requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

inline bool S101Fake::waitRequests(std::size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return requests_.size() >= n; });
}

inline bool S101Fake::waitConnections(int n, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return connections_ >= n; });
}

inline void S101Fake::run() {
    while (running_) {
        try {
            if (!server_.poll(Poco::Timespan(0, 50000), Poco::Net::Socket::SELECT_READ)) continue;
            serve(server_.acceptConnection());
        } catch (const Poco::Exception&) {
        }
    }
}

inline void S101Fake::serve(Poco::Net::StreamSocket socket) {
    {
        std::lock_guard<std::mutex> lock(sendMutex_);
        current_ = std::make_unique<Poco::Net::StreamSocket>(socket);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++connections_;
    }
    cv_.notify_all();
    drop_ = false;
    ember::S101Decoder decoder;
    ember::GlowReader reader([this](ember::GlowElement&& request) {
        RequestHandler handler;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
            handler = handler_;
        }
        cv_.notify_all();
        if (handler) handler(request);
    });
    uint8_t buffer[4096];
    while (running_ && !drop_) {
        try {
            if (!socket.poll(Poco::Timespan(0, 50000), Poco::Net::Socket::SELECT_READ)) continue;
            const int n = socket.receiveBytes(buffer, sizeof buffer);
            if (n <= 0) break;
            decoder.feed(buffer, static_cast<std::size_t>(n), [&](const uint8_t* m, std::size_t size) {
                if (size >= 4 && m[2] == 0x01) {
                    ++keepAliveRequests_;
                    if (answerKeepAlive_) send(ember::encodeKeepAliveResponse());
                } else if (size >= 4 && m[2] == 0x02) {
                    ++keepAliveResponses_;
                } else {
                    ember::handleS101Message(m, size, reader, {});
                }
            });
        } catch (const Poco::Exception&) {
            break;
        }
    }
    std::lock_guard<std::mutex> lock(sendMutex_);
    current_.reset();
    try {
        socket.shutdown();
        socket.close();
    } catch (...) {
    }
}

inline ember::GlowElement glowRoot(std::vector<ember::GlowElement> elements) {
    ember::GlowElement root;
    root.type = ember::glow::RootElementCollection;
    root.children = std::move(elements);
    return root;
}

inline ember::GlowElement glowParameter(int32_t number, const std::string& identifier, ember::GlowValue value) {
    ember::GlowElement p;
    p.type = ember::glow::Parameter;
    p.number = number;
    p.identifier = identifier;
    p.value = std::move(value);
    return p;
}

inline ember::GlowElement glowNode(int32_t number, const std::string& identifier, std::vector<ember::GlowElement> children) {
    ember::GlowElement n;
    n.type = ember::glow::Node;
    n.number = number;
    n.identifier = identifier;
    n.hasChildren = !children.empty();
    n.children = std::move(children);
    return n;
}

// The encoding of one Glow element on its own.
inline std::vector<uint8_t> encodedGlowElement(const ember::GlowElement& element) {
    ember::BerWriter w;
    ember::encodeGlowElement(w, element);
    return w.take();
}

// A whole Glow message (Root > RootElementCollection) of elements given as their encodings,
// so that a test can put a malformed element among good ones.
inline std::vector<uint8_t> glowMessageOf(const std::vector<std::vector<uint8_t>>& elements) {
    std::vector<uint8_t> items;
    for (const auto& e : elements) {
        ember::BerWriter item;
        item.constructed(ember::contextTag(0), e);
        items.insert(items.end(), item.bytes().begin(), item.bytes().end());
    }
    ember::BerWriter collection;
    collection.constructed(ember::applicationTag(ember::glow::RootElementCollection), items);
    ember::BerWriter root;
    root.constructed(ember::applicationTag(ember::glow::Root), collection.bytes());
    return root.take();
}

// Elements no consumer can convert, each well-formed BER: what a faulty provider may send.
struct BadGlowElement {
    const char* what;
    std::vector<uint8_t> bytes;
};
inline std::vector<BadGlowElement> badGlowElements() {
    return {
        {"node without a number", {0x63, 0x00}},
        {"node whose number is a string", {0x63, 0x05, 0xA0, 0x03, 0x0C, 0x01, 0x41}},
        {"parameter number above 32 bits", {0x61, 0x09, 0xA0, 0x07, 0x02, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00}},
        {"parameter number of 9 bytes",
         {0x61, 0x0D, 0xA0, 0x0B, 0x02, 0x09, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"qualified parameter whose path is an INTEGER", {0x69, 0x05, 0xA0, 0x03, 0x02, 0x01, 0x01}},
        {"node whose children are no collection",
         {0x63, 0x0A, 0xA0, 0x03, 0x02, 0x01, 0x05, 0xA2, 0x03, 0x02, 0x01, 0x01}},
        {"collection item that is empty", {}},
    };
}

} // namespace tvq::test
