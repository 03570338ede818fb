#pragma once
// A WebSocket hub on loopback and a browser that speaks to it frame by frame.
#include "core/NodeManager.h"
#include "core/ValueStore.h"
#include "facility/DanteController.h"
#include "facility/SyslogServer.h"
#include "poco-ws-fix/WsFrameBuffer.h"
#include "poco-ws-fix/WsHandshake.h"
#include "service/front/HttpFront.h"
#include "service/live/WsHandler.h"
#include "service/live/WsStoreSnapshot.h"
#include "service/live/WsRegistry.h"
#include "support/Eventually.h"
#include "support/HangDeadline.h"

#include <Poco/JSON/Parser.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/ServerSocket.h>

#include <chrono>
#include <memory>
#include <thread>

namespace tvq::test {

using Poco::Net::HTTPRequest;
using Poco::Net::HTTPResponse;

// The service side: the HTTP front on loopback, every request going to WsHandler.
class Hub {
public:
    explicit Hub(int httpThreads = 4)
    {
        HttpFrontLimits limits;
        limits.workers = httpThreads;
        server_ = std::make_unique<HttpFront>(new Factory(*this),
                                              Poco::Net::ServerSocket(Poco::Net::SocketAddress("127.0.0.1", 0)),
                                              new Poco::Net::HTTPServerParams, limits, logger);
        server_->start();
    }
    ~Hub()
    {
        registry->stop();
        server_->stop();
    }
    uint16_t port() const { return server_->port(); }

    // Waits until the registry holds n subscribers; false only after a hang.
    bool waitForSize(std::size_t n) const
    {
        return eventually([&] { return registry->size() == n; });
    }

    Poco::Logger& logger = Poco::Logger::get("test");
    // Every browser of a hub test comes from this machine's one address: the share of one user is
    // the whole bound here, so a test of the hub's own work is not a test of the shares.
    std::shared_ptr<WsRegistry> registry = std::make_shared<WsRegistry>(
        logger, WsSendBudget::kDefaultBytes,
        BrowserBound::create(BrowserBound::kMaxBrowsers, {}, {BrowserBound::kMaxBrowsers, BrowserBound::kAdminReserve}));
    std::shared_ptr<ValueStore> store = std::make_shared<ValueStore>();
    std::shared_ptr<WsStoreSnapshot> storeSnapshot = std::make_shared<WsStoreSnapshot>(store);
    SyslogServer syslog{0, 100, logger};
    DanteController dante{logger};
    // Handed to the hub's sessions when set before the browsers connect.
    std::shared_ptr<NodeManager> nodes;
    MonitorService* monitor = nullptr;

private:
    class Factory : public Poco::Net::HTTPRequestHandlerFactory {
    public:
        explicit Factory(Hub& hub) : hub_(hub) {}
        Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override
        {
            return new WsHandler(hub_.registry, hub_.storeSnapshot, nullptr, &hub_.dante, nullptr, hub_.nodes, &hub_.syslog,
                                 hub_.monitor, hub_.logger);
        }

    private:
        Hub& hub_;
    };
    std::unique_ptr<HttpFront> server_;
};

// A browser: our client side of the frame layer with a raw view of every frame.
class Browser {
public:
    // role: sent as "X-Norvelcom-Role" when not empty (believed only from a trusted proxy).
    explicit Browser(uint16_t port, const std::string& role = {}) : session_("127.0.0.1", port)
    {
        // A frame that never comes is a hang; on a busy machine or a race-checker build the
        // service may take many seconds for what is instant alone (a monitor's pipeline, say).
        const Poco::Timespan hang(kHangDeadline.count(), 0);
        session_.setTimeout(hang);
        HTTPRequest request(HTTPRequest::HTTP_GET, "/ws", HTTPRequest::HTTP_1_1);
        if (!role.empty())
            request.set("X-Norvelcom-Role", role);
        HTTPResponse response;
        ws = WsHandshake::connect(session_, request, response);
        ws->setReceiveTimeout(hang);
    }
    // Next frame's payload; flags in lastFlags.
    std::string frame()
    {
        const int n = frames_.receiveFrame(*ws, lastFlags);
        return n > 0 ? std::string(frames_.data(), std::size_t(n)) : std::string();
    }
    // Next data frame's payload: the pings the service sends a browser idle for a minute are
    // skipped (a long test leaves the first browsers idle that long).
    std::string message()
    {
        for (;;) {
            std::string text = frame();
            const int opcode = lastFlags & WsFrameSocket::OpMask;
            if (opcode != WsFrameSocket::OpPing && opcode != WsFrameSocket::OpPong)
                return text;
        }
    }
    // Next text message's "type".
    std::string nextType()
    {
        const std::string text = frame();
        Poco::JSON::Parser parser;
        return parser.parse(text).extract<Poco::JSON::Object::Ptr>()->getValue<std::string>("type");
    }
    void skipWelcome()
    {
        for (int i = 0; i < 7; ++i) // the welcome and six snapshots
            frame();
    }
    void send(const std::string& text, int flags = WsFrameSocket::FrameText)
    {
        ws->sendFrame(text.data(), int(text.size()), flags);
    }
    // True when the service ended the connection (a close, or the stream just ends).
    bool ended()
    {
        try {
            for (;;) {
                const int n = frames_.receiveFrame(*ws, lastFlags);
                if (n == 0 && (lastFlags == 0 || (lastFlags & 0x0F) == 8))
                    return true;
            }
        } catch (const Poco::TimeoutException&) {
            return false;
        } catch (const Poco::Exception&) {
            return true;
        }
    }

    std::unique_ptr<WsFrameSocket> ws;
    int lastFlags = 0;

private:
    Poco::Net::HTTPClientSession session_;
    WsFrameBuffer frames_{4 << 20, 65536};
};

} // namespace tvq::test
