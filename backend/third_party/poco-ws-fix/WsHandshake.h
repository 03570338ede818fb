#pragma once
#include "poco-ws-fix/WsFrameSocket.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <memory>
#include <string>

namespace tvq {

// RFC 6455 opening handshakes that hand the connection over to WsFrameSocket, keeping
// any bytes the HTTP session had already read past the handshake.
class WsHandshake {
public:
    // Server side: answers a valid upgrade request of the POCO HTTP server with 101 and
    // takes the connection over (unmasked frames). A request that is no valid upgrade
    // throws Poco::Net::WebSocketException and sends nothing; the caller answers it.
    // After this call the HTTP server no longer uses the connection, so the returned
    // socket may outlive the request handler.
    static std::unique_ptr<WsFrameSocket> accept(Poco::Net::HTTPServerRequest& request,
                                                 Poco::Net::HTTPServerResponse& response);

    // Client side: sends `request` (its method, URI and any extra headers such as Origin
    // or Authorization are the caller's) with the upgrade headers on `session`, checks the
    // 101 answer and its Sec-WebSocket-Accept, and takes the connection over (masked
    // frames). A refused or malformed answer throws Poco::Net::WebSocketException; the
    // answer's status and headers are left in `response` either way.
    static std::unique_ptr<WsFrameSocket> connect(Poco::Net::HTTPClientSession& session,
                                                  Poco::Net::HTTPRequest& request,
                                                  Poco::Net::HTTPResponse& response);

    // base64(SHA-1(key + the RFC 6455 GUID)).
    static std::string computeAccept(const std::string& key);
};

} // namespace tvq
