/*
 * Holds a UDP session with an ATEM switcher on a worker thread and shows its last known state as a
 * tree. connect() starts the worker, whose run() does the handshake, feeds each received packet of
 * header size or more to parsePacket() and answers those that want an acknowledgement. The session
 * id, product and inputs pass from the worker to tree() through fields guarded by stateMutex_.
 * When a session ends while the worker is still wanted, run() pauses and opens another on a fresh
 * socket.
 */
#include "nodes/video/BlackmagicAtemImpl.h"

#include "core/QuietLog.h"
#include "nodes/common/EphemeralUdpSocket.h"
#include "nodes/common/RetryPause.h"
#include "nodes/common/TreeBuilders.h"
#include "nodes/file/FileContent.h"
#include "nodes/video/AtemPacket.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Object.h>
#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <array>
#include <cstdio>

namespace tvq::nodes {

BlackmagicAtemImpl::BlackmagicAtemImpl(std::string id, std::string name, std::string host, uint16_t port,
                                       std::string password, Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

// Stops the worker while the members run() uses still exist: stateMutex_ and the fields declared
// after worker_ are destroyed before it.
BlackmagicAtemImpl::~BlackmagicAtemImpl() { BlackmagicAtemImpl::disconnect(); }

const NodeTypeInfo& BlackmagicAtemImpl::typeInfo() {
    static const NodeTypeInfo info{"blackmagic-atem",
                                   "Blackmagic ATEM",
                                   "ATEM switcher control via UDP/9910 (Hello-Handshake + reachability)",
                                   9910,
                                   Udp,
                                   InOut};
    return info;
}

std::string BlackmagicAtemImpl::type() const { return typeInfo().type; }
std::string BlackmagicAtemImpl::displayName() const { return typeInfo().displayName; }
NodeTransport BlackmagicAtemImpl::transport() const { return typeInfo().transport; }
NodeDirection BlackmagicAtemImpl::direction() const { return typeInfo().direction; }

// True says only that the start was requested; whether the switcher answers shows later in the
// state set by run(), or through markFailed() when no thread could be started.
bool BlackmagicAtemImpl::connect() {
    worker_.start([this] { setState(Connecting); }, [this] { run(); },
                  [this](const std::string& reason) { markFailed("worker thread could not start: " + reason); });
    return true;
}

void BlackmagicAtemImpl::disconnect() {
    // The worker notices the cleared flag after its current receive (at most 1 s).
    worker_.stop({}, [this] {
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            sessionId_ = 0;
            sessionOpen_ = false;
            programInput_ = 0;
            previewInput_ = 0;
        }
        StubNode::disconnect();
    });
}

// Runs without the lock while decoding and returns early when the packet holds none of the three
// values. A value the packet does not carry keeps its earlier content, since the switcher's state
// arrives spread over several packets.
void BlackmagicAtemImpl::parsePacket(const uint8_t* data, std::size_t length) {
    const AtemBlocks blocks = readAtemBlocks(data, length);
    if (!blocks.productName && !blocks.programInput && !blocks.previewInput) return;
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (blocks.productName) productName_ = *blocks.productName;
    if (blocks.programInput) programInput_ = *blocks.programInput;
    if (blocks.previewInput) previewInput_ = *blocks.previewInput;
}

// Each pass of the outer loop is one session attempt: handshake, receive loop, close. A failed
// handshake sets Failed, pauses and starts over with a new socket.
void BlackmagicAtemImpl::run() {
    const auto& running = worker_.running();
    std::array<uint8_t, kMaxPacket> buffer{};
    while (running.load()) {
        Poco::Net::DatagramSocket socket;
        try {
            const Poco::Net::SocketAddress switcher(host(), port());
            const bool v6 = switcher.family() == Poco::Net::SocketAddress::IPv6;
            socket = ephemeralUdpSocket(v6);
            socket.setReceiveTimeout(Poco::Timespan(1, 0));
            // Connected: datagrams go to the switcher, and only its datagrams come in.
            socket.connect(switcher);
            const auto& hello = atemHello();
            socket.sendBytes(hello.data(), static_cast<int>(hello.size()));
            buffer.fill(0);
            const int n = socket.receiveBytes(buffer.data(), static_cast<int>(buffer.size()));
            // A switcher silent for 1 s makes receiveBytes() throw a TimeoutException, which ends
            // in the same handler as this short reply. The length check must come before
            // atemSessionId(), which reads bytes 2 and 3.
            if (n < static_cast<int>(kAtemHeaderBytes)) throw Poco::ProtocolException("no/short response to Hello");
            const uint16_t session = atemSessionId(buffer.data());
            {
                std::lock_guard<std::mutex> lock(stateMutex_);
                sessionId_ = session;
                sessionOpen_ = true;
            }
            setState(Connected);
            char line[80];
            // snprintf cuts a long host name to fit the 80 bytes, terminator included.
            std::snprintf(line, sizeof line, "ATEM connected: %s:%u (session=0x%04x)", host().c_str(),
                          static_cast<unsigned>(port()), static_cast<unsigned>(session));
            logQuietly(logger(), Poco::Message::PRIO_INFORMATION, line);
        } catch (const Poco::Exception& e) {
            logQuietly(logger(), Poco::Message::PRIO_WARNING, "ATEM connect: " + e.displayText());
            setState(Failed);
            pauseWhileRunning(running);
            continue;
        } catch (...) {
            setState(Failed);
            pauseWhileRunning(running);
            continue;
        }

        auto lastPacket = std::chrono::steady_clock::now();
        while (running.load()) {
            int n = 0;
            try {
                buffer.fill(0);
                n = socket.receiveBytes(buffer.data(), static_cast<int>(buffer.size()));
            } catch (const Poco::TimeoutException&) {
                // The receive time-out of 1 s is only the polling step that lets the loop see a
                // cleared running flag. Silence adds up across time-outs: with the last packet at
                // 0 s, those at about 1 to 4 s continue and the first at 5 s or later ends the
                // session.
                if (std::chrono::steady_clock::now() - lastPacket >= kSilenceLimit) break;
                continue;
            } catch (...) {
                break;
            }
            if (n <= 0) break;
            // Set before the length check, so even a packet too short to decode counts as a sign
            // of life.
            lastPacket = std::chrono::steady_clock::now();
            if (n < static_cast<int>(kAtemHeaderBytes)) continue;
            const auto length = static_cast<std::size_t>(n);
            try {
                parsePacket(buffer.data(), length);
            } catch (...) {
                break;
            }
            if (atemWantsAck(buffer.data(), length)) {
                const auto ack = atemAck(buffer.data());
                try {
                    socket.sendBytes(ack.data(), static_cast<int>(ack.size()));
                } catch (...) {
                    // A lost acknowledgement is sent again with the switcher's resend.
                }
            }
        }

        try {
            socket.close();
        } catch (...) {
        }
        setState(Disconnected);
        // The pause is skipped once the worker is told to stop, so disconnect() does not wait for
        // it.
        if (running.load()) pauseWhileRunning(running);
    }
}

// Copies the fields under the lock and builds the JSON afterwards, so the worker is not held up
// and the values come from one moment.
Poco::JSON::Array::Ptr BlackmagicAtemImpl::tree() {
    bool open = false;
    uint16_t session = 0, program = 0, preview = 0;
    std::string product;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        open = sessionOpen_;
        session = sessionId_;
        product = productName_;
        program = programInput_;
        preview = previewInput_;
    }
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    addLeaf(children, "connected", "boolean", open ? "true" : "false", true);
    // Eight bytes suffice: "0x", at most four digits for a 16-bit id and the terminator make
    // seven.
    char sessionText[8];
    std::snprintf(sessionText, sizeof sessionText, "0x%04x", static_cast<unsigned>(session));
    addLeaf(children, "sessionId", "string", sessionText, true);
    // The name comes from the packet as raw bytes, which need not be valid UTF-8 for JSON.
    addLeaf(children, "product", "string", sanitizeUtf8(product), true);
    // The inputs are JSON numbers, as the switcher gives them.
    Poco::JSON::Array::Ptr bank = new Poco::JSON::Array;
    for (const auto& [name, input] : {std::pair<const char*, uint16_t>{"program", program}, {"preview", preview}}) {
        Poco::JSON::Object::Ptr leaf = new Poco::JSON::Object;
        leaf->set("name", std::string(name));
        leaf->set("type", "integer");
        leaf->set("value", static_cast<int>(input));
        bank->add(leaf);
    }
    addFolder(children, "ME-1", bank);
    return deviceTree("ATEM", children);
}

} // namespace tvq::nodes
