/*
 * Carries out both ends of the WebSocket opening handshake over POCO's HTTP classes and then moves
 * the connection out of the HTTP session into a WsFrameSocket. Both directions check the headers
 * first, drain what the session has already buffered, detach its socket, and pass both on. They
 * share computeAccept: the server sends its result, the client compares it with the answer. No
 * state is kept between calls; failed checks leave as WebSocketException with a code for the
 * cause.
 */
#include "poco-ws-fix/WsHandshake.h"

#include <Poco/Base64Encoder.h>
#include <Poco/Buffer.h>
#include <Poco/Net/HTTPServerRequestImpl.h>
#include <Poco/Net/HTTPServerSession.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/WebSocket.h>
#include <Poco/Random.h>
#include <Poco/SHA1Engine.h>
#include <Poco/String.h>

#include <sstream>

namespace tvq {

namespace {

const std::string kGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
const std::string kVersion = "13";

// Encodes `n` bytes as a single line of text fit for a header value: 16 bytes give 24 characters,
// 20 bytes give 28.
std::string base64(const unsigned char* data, std::size_t n)
{
    std::ostringstream out;
    Poco::Base64Encoder encoder(out);
    // Length 0 turns off the encoder's line breaks, which would split a header value.
    encoder.rdbuf()->setLineLength(0);
    encoder.write(reinterpret_cast<const char*>(data), std::streamsize(n));
    // Writes out the last incomplete group and its padding. Of 16 bytes, 15 form whole groups;
    // without close() the sixteenth and the "==" would be missing.
    encoder.close();
    return out.str();
}

std::string createKey()
{
    Poco::Random random;
    random.seed();
    unsigned char bytes[16];
    for (auto& b : bytes)
        b = static_cast<unsigned char>(random.nextChar());
    return base64(bytes, sizeof bytes);
}

using Poco::Net::WebSocket;
using Poco::Net::WebSocketException;

} // namespace

// Hashes the key as text, without decoding it, so both sides must use exactly the characters sent
// in the header.
std::string WsHandshake::computeAccept(const std::string& key)
{
    Poco::SHA1Engine sha1;
    sha1.update(key + kGuid);
    // The reference points into `sha1`, which therefore has to live until the digest is encoded.
    const Poco::DigestEngine::Digest& digest = sha1.digest();
    return base64(digest.data(), digest.size());
}

std::unique_ptr<WsFrameSocket> WsHandshake::accept(Poco::Net::HTTPServerRequest& request,
                                                   Poco::Net::HTTPServerResponse& response)
{
    if (!request.hasToken("Connection", "upgrade") || Poco::icompare(request.get("Upgrade", ""), "websocket") != 0)
        throw WebSocketException("No WebSocket handshake", WebSocket::WS_ERR_NO_HANDSHAKE);
    const std::string version = request.get("Sec-WebSocket-Version", "");
    if (version.empty())
        throw WebSocketException("Missing Sec-WebSocket-Version in handshake request",
                                 WebSocket::WS_ERR_HANDSHAKE_NO_VERSION);
    if (version != kVersion)
        throw WebSocketException("Unsupported WebSocket version requested", version,
                                 WebSocket::WS_ERR_HANDSHAKE_UNSUPPORTED_VERSION);
    const std::string key = Poco::trim(request.get("Sec-WebSocket-Key", ""));
    if (key.empty())
        throw WebSocketException("Missing Sec-WebSocket-Key in handshake request", WebSocket::WS_ERR_HANDSHAKE_NO_KEY);
    // Draining and detaching need the server's concrete request class. The cast is tested before
    // the response is touched, so a failure still leaves the caller free to answer.
    auto* impl = dynamic_cast<Poco::Net::HTTPServerRequestImpl*>(&request);
    if (!impl)
        throw WebSocketException("No WebSocket handshake", WebSocket::WS_ERR_NO_HANDSHAKE);

    response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_SWITCHING_PROTOCOLS);
    response.set("Upgrade", "websocket");
    response.set("Connection", "Upgrade");
    response.set("Sec-WebSocket-Accept", computeAccept(key));
    // A 101 answer has no body, so no Content-Length goes out.
    response.setContentLength(Poco::Net::HTTPMessage::UNKNOWN_CONTENT_LENGTH);
    response.send().flush();

    // A browser may send its first frame right behind the request: the session may hold it.
    Poco::Buffer<char> buffered(0);
    // Drain before detaching: these bytes have left the socket already and can't be read from it
    // again.
    impl->session().drainBuffer(buffered);
    Poco::Net::StreamSocket socket = impl->detachSocket();
    return std::make_unique<WsFrameSocket>(socket, buffered.begin(), buffered.size(), false);
}

std::unique_ptr<WsFrameSocket> WsHandshake::connect(Poco::Net::HTTPClientSession& session,
                                                    Poco::Net::HTTPRequest& request,
                                                    Poco::Net::HTTPResponse& response)
{
    const std::string key = createKey();
    request.set("Connection", "Upgrade");
    request.set("Upgrade", "websocket");
    request.set("Sec-WebSocket-Version", kVersion);
    request.set("Sec-WebSocket-Key", key);
    request.setChunkedTransferEncoding(false);
    // With keep-alive off, the session would replace the "Connection: Upgrade" set above with
    // "Close" when sending.
    session.setKeepAlive(true);
    session.sendRequest(request);
    session.receiveResponse(response);
    if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_SWITCHING_PROTOCOLS) {
        if (response.getStatus() == Poco::Net::HTTPResponse::HTTP_UNAUTHORIZED)
            throw WebSocketException("Not authorized", WebSocket::WS_ERR_UNAUTHORIZED);
        throw WebSocketException("Cannot upgrade to WebSocket connection", response.getReason(),
                                 WebSocket::WS_ERR_NO_HANDSHAKE);
    }
    if (!response.hasToken("Connection", "upgrade") || Poco::icompare(response.get("Upgrade", ""), "websocket") != 0)
        throw WebSocketException("No WebSocket handshake", WebSocket::WS_ERR_NO_HANDSHAKE);
    // Compared exactly, since case matters in base64. A match shows that the answer was made for
    // this request's key.
    if (response.get("Sec-WebSocket-Accept", "") != computeAccept(key))
        throw WebSocketException("Invalid or missing Sec-WebSocket-Accept header in handshake response",
                                 WebSocket::WS_ERR_HANDSHAKE_ACCEPT);

    Poco::Buffer<char> buffered(0);
    session.drainBuffer(buffered);
    Poco::Net::StreamSocket socket = session.detachSocket();
    return std::make_unique<WsFrameSocket>(socket, buffered.begin(), buffered.size(), true);
}

} // namespace tvq
