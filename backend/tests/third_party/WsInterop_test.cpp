// The frame layer against an independent WebSocket implementation (python3-websockets),
// on both sides of the handshake.
#include "poco-ws-fix/WsFrameBuffer.h"
#include "poco-ws-fix/WsHandshake.h"
#include "support/PythonPeer.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/WebSocket.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tvq {
namespace {

using Poco::Net::HTTPRequest;
using Poco::Net::HTTPResponse;

// Echoes every frame as received (fragments stay fragments), answers pings, returns closes.
void echoLoop(WsFrameSocket& ws)
{
    // The buffer starts at 4 KiB and may grow to 1 MiB, so the larger messages of these tests also
    // exercise its growth.
    WsFrameBuffer frames(1 << 20, 4096);
    for (;;) {
        int flags = 0;
        const int n = frames.receiveFrame(ws, flags);
        // An empty frame returns 0 as well, but with flags set; only 0 with flags 0 means that the
        // connection is gone.
        if (n < 0 || (n == 0 && flags == 0))
            return;
        const int op = flags & WsFrameSocket::OpMask;
        if (op == WsFrameSocket::OpClose) {
            // The close goes back with its own payload, so the client sees the status code it
            // sent.
            ws.sendFrame(frames.data(), n, flags);
            return;
        }
        if (op == WsFrameSocket::OpPing)
            ws.sendFrame(frames.data(), n, WsFrameSocket::FrameFin | WsFrameSocket::OpPong);
        else
            ws.sendFrame(frames.data(), n, flags);
    }
}

// Runs one echo thread for each upgraded connection. The handlers add threads to the list under
// the mutex, and the destructor joins them.
class EchoServer {
public:
    EchoServer()
        : server_(new Factory(*this), Poco::Net::ServerSocket(Poco::Net::SocketAddress("127.0.0.1", 0)),
                  new Poco::Net::HTTPServerParams)
    {
        server_.start();
    }
    ~EchoServer()
    {
        // The server is stopped before the threads are joined, so that new connections stop adding
        // to the list. Holding the lock during the joins cannot deadlock, as the echo threads do
        // not take it.
        server_.stopAll(true);
        std::lock_guard lock(mutex_);
        for (auto& t : threads_)
            t.join();
    }
    uint16_t port() const { return server_.port(); }

private:
    // Takes the connection off the HTTP worker: the socket must outlive the handler.
    class Handler : public Poco::Net::HTTPRequestHandler {
    public:
        explicit Handler(EchoServer& owner) : owner_(owner) {}
        void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override
        {
            std::shared_ptr<WsFrameSocket> ws;
            try {
                // A request that is no WebSocket handshake throws here, before any answer is sent,
                // so the response can still carry a 400.
                ws = WsHandshake::accept(request, response);
            } catch (const Poco::Net::WebSocketException&) {
                response.setStatusAndReason(HTTPResponse::HTTP_BAD_REQUEST);
                response.send();
                return;
            }
            // The timeout also bounds the destructor: an echo thread whose client stays silent
            // ends after 10 seconds and can be joined.
            ws->setReceiveTimeout(Poco::Timespan(10, 0));
            std::lock_guard lock(owner_.mutex_);
            // The thread holds its own shared pointer, which keeps the socket alive after the
            // handler returns. Exceptions such as a timeout are caught inside, because one that
            // left the thread would end the process.
            owner_.threads_.emplace_back([ws] {
                try {
                    echoLoop(*ws);
                } catch (...) {
                }
            });
        }

    private:
        EchoServer& owner_;
    };
    class Factory : public Poco::Net::HTTPRequestHandlerFactory {
    public:
        explicit Factory(EchoServer& owner) : owner_(owner) {}
        Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override
        {
            return new Handler(owner_);
        }

    private:
        EchoServer& owner_;
    };

    std::mutex mutex_;
    std::vector<std::thread> threads_;
    Poco::Net::HTTPServer server_;
};

TEST(WsInteropTest, ServerSideTalksToABrowserLikeClient)
{
    EchoServer server;
    // The script connects as the client and prints a line for each step that worked; the lines are
    // compared in order.
    test::PythonPeer client("ws_peer.py", {"client", "ws://127.0.0.1:" + std::to_string(server.port()) + "/ws"});
    const std::vector<std::string> expected = {
        "text hello",
        "fragments frag1-frag2-frag3",
        "pong ok",
        "binary 000162696e",
        "big 70000",
        "closed 1000",
    };
    for (const auto& line : expected)
        EXPECT_EQ(client.readLine(), line);
    EXPECT_EQ(client.wait(), 0);
}

TEST(WsInteropTest, ServerSideRefusesAPlainRequest)
{
    EchoServer server;
    Poco::Net::HTTPClientSession session("127.0.0.1", server.port());
    HTTPRequest request(HTTPRequest::HTTP_GET, "/ws", HTTPRequest::HTTP_1_1);
    // No upgrade headers are set, so the handshake fails and the handler's 400 comes back.
    session.sendRequest(request);
    HTTPResponse response;
    session.receiveResponse(response);
    EXPECT_EQ(response.getStatus(), HTTPResponse::HTTP_BAD_REQUEST);
}

TEST(WsInteropTest, ClientSideMasksAndReassemblesWithARealServer)
{
    test::PythonPeer peer("ws_peer.py", {"server"});
    // The script picks the port and prints it first, so this line must be read before connecting.
    const std::string port = peer.readLine();
    ASSERT_FALSE(port.empty());
    Poco::Net::HTTPClientSession session("127.0.0.1", uint16_t(std::stoi(port)));
    session.setTimeout(Poco::Timespan(5, 0));
    HTTPRequest request(HTTPRequest::HTTP_GET, "/", HTTPRequest::HTTP_1_1);
    request.set("Origin", "http://127.0.0.1");
    HTTPResponse response;
    auto ws = WsHandshake::connect(session, request, response);
    ASSERT_TRUE(ws->mustMaskPayload());
    ws->setReceiveTimeout(Poco::Timespan(5, 0));
    WsFrameBuffer frames(1 << 20, 1024);
    int flags = 0;
    // Negative results are turned into an empty string, since a cast to an unsigned size would ask
    // for a huge one.
    auto next = [&] {
        const int n = frames.receiveFrame(*ws, flags);
        return std::string(frames.data(), std::size_t(std::max(n, 0)));
    };

    ws->sendFrame("hello", 5);
    EXPECT_EQ(next(), "hello");
    EXPECT_EQ(flags, 0x81);

    // Only the first fragment carries the text opcode and only the last carries FIN; the server
    // echoes the joined message.
    ws->sendFrame("ab", 2, WsFrameSocket::OpText);
    ws->sendFrame("cd", 2, WsFrameSocket::OpContinuation);
    ws->sendFrame("ef", 2, WsFrameSocket::FrameFin | WsFrameSocket::OpContinuation);
    EXPECT_EQ(next(), "abcdef") << "the server reassembled our fragments";

    ws->sendFrame("ping!", 5, WsFrameSocket::FrameFin | WsFrameSocket::OpPing);
    // A pong has to repeat the ping's payload; 0x8A is FIN with the pong opcode.
    EXPECT_EQ(next(), "ping!");
    EXPECT_EQ(flags, 0x8A);

    const std::string big(100000, 'b');
    ws->sendFrame(big.data(), int(big.size()));
    EXPECT_EQ(next(), big);

    // Status codes go out high byte first: 0x03E8 is 1000. The cast is needed because 0xE8 does
    // not fit a signed char inside braces.
    const char closeBody[2] = {0x03, char(0xE8)}; // 1000
    ws->sendFrame(closeBody, 2, WsFrameSocket::FrameFin | WsFrameSocket::OpClose);
    next();
    EXPECT_EQ(flags, 0x88);
}

TEST(WsInteropTest, ServerSideKeepsAFrameSentWithTheRequest)
{
    EchoServer server;
    Poco::Net::StreamSocket raw(Poco::Net::SocketAddress("127.0.0.1", server.port()));
    raw.setReceiveTimeout(Poco::Timespan(5, 0));
    // A fixed key makes the expected accept value below a constant.
    const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
    std::string bytes = "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Key: " + key + "\r\nSec-WebSocket-Version: 13\r\n\r\n";
    // The second byte, 0x82, is the mask bit with a length of 2; the key's four bytes and the
    // payload follow.
    bytes += std::string("\x81\x82\x00\x00\x00\x00" "hi", 8); // masked with a zero key
    // Request and frame leave in one send, so the server's HTTP layer can read the frame's bytes
    // along with the headers. They must be passed on to the frame socket.
    raw.sendBytes(bytes.data(), int(bytes.size()));
    std::string answer;
    char c;
    // Reading one byte at a time stops exactly after the blank line and leaves the echoed frame in
    // the socket.
    while (answer.find("\r\n\r\n") == std::string::npos && raw.receiveBytes(&c, 1) == 1)
        answer += c;
    EXPECT_NE(answer.find("101"), std::string::npos);
    EXPECT_NE(answer.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo="), std::string::npos) << answer;
    char echo[4] = {};
    int got = 0;
    // TCP may deliver the four bytes in several parts.
    while (got < 4) {
        const int n = raw.receiveBytes(echo + got, 4 - got);
        ASSERT_GT(n, 0);
        got += n;
    }
    EXPECT_EQ(std::string(echo, 4), std::string("\x81\x02" "hi", 4));
}

// Answers one handshake with a fixed text, then keeps the connection open until done.
class RawHandshakeServer {
public:
    explicit RawHandshakeServer(std::string answer)
        : listener_(Poco::Net::SocketAddress("127.0.0.1", 0)), thread_([this, answer] {
              Poco::Net::StreamSocket peer = listener_.acceptConnection();
              std::string request;
              char c;
              while (request.find("\r\n\r\n") == std::string::npos && peer.receiveBytes(&c, 1) == 1)
                  request += c;
              // The key starts 19 characters after the beginning of the header's name and is 24
              // characters long, the base64 form of 16 bytes.
              const std::string accept =
                  WsHandshake::computeAccept(request.substr(request.find("Sec-WebSocket-Key: ") + 19, 24));
              std::string text = answer;
              // An answer without the placeholder goes out unchanged, which lets a test send a
              // wrong accept value.
              const auto at = text.find("{accept}");
              if (at != std::string::npos)
                  text.replace(at, 8, accept);
              peer.sendBytes(text.data(), int(text.size()));
              std::unique_lock lock(mutex_);
              cv_.wait(lock, [this] { return done_; });
          })
    {
    }
    // A test must connect once, because the thread gets past acceptConnection only then. The flag
    // is set under the lock, so the wait sees it even if the notification comes first.
    ~RawHandshakeServer()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    uint16_t port() const { return listener_.address().port(); }

private:
    Poco::Net::ServerSocket listener_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    // Declared last, so the listener, mutex, condition and flag exist before the thread that uses
    // them starts.
    std::thread thread_;
};

TEST(WsInteropTest, ClientSideChecksTheAnswer)
{
    struct Case {
        std::string answer;
        int code;
    };
    const std::string upgrade = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n";
    // Each answer breaks one step of the check: a status other than 101, a 401 with its own code,
    // and a proper 101 whose accept value does not match the key.
    const std::vector<Case> cases = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", Poco::Net::WebSocket::WS_ERR_NO_HANDSHAKE},
        {"HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n", Poco::Net::WebSocket::WS_ERR_UNAUTHORIZED},
        {upgrade + "Sec-WebSocket-Accept: wrong\r\n\r\n", Poco::Net::WebSocket::WS_ERR_HANDSHAKE_ACCEPT},
    };
    for (const auto& c : cases) {
        RawHandshakeServer server(c.answer);
        Poco::Net::HTTPClientSession session("127.0.0.1", server.port());
        session.setTimeout(Poco::Timespan(5, 0));
        HTTPRequest request(HTTPRequest::HTTP_GET, "/", HTTPRequest::HTTP_1_1);
        HTTPResponse response;
        try {
            WsHandshake::connect(session, request, response);
            ADD_FAILURE() << "connected: " << c.answer;
        } catch (const Poco::Net::WebSocketException& e) {
            EXPECT_EQ(e.code(), c.code) << c.answer;
        }
    }
}

TEST(WsInteropTest, ClientSideKeepsAFrameThatCameWithTheAnswer)
{
    const std::string upgrade = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Accept: {accept}\r\n\r\n";
    // The 7-byte frame is sent together with the answer, so the client's HTTP session may already
    // have read it while parsing the headers. The frame socket must still return it first.
    RawHandshakeServer server(upgrade + std::string("\x81\x05" "early", 7));
    Poco::Net::HTTPClientSession session("127.0.0.1", server.port());
    session.setTimeout(Poco::Timespan(5, 0));
    HTTPRequest request(HTTPRequest::HTTP_GET, "/", HTTPRequest::HTTP_1_1);
    HTTPResponse response;
    auto ws = WsHandshake::connect(session, request, response);
    ws->setReceiveTimeout(Poco::Timespan(5, 0));
    char buf[16];
    int flags = 0;
    ASSERT_EQ(ws->receiveFrame(buf, sizeof buf, flags), 5);
    EXPECT_EQ(std::string(buf, 5), "early");
}

} // namespace
} // namespace tvq
