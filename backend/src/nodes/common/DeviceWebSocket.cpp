/*
 * Opens a device's WebSocket in a fixed order: a session under the handshake deadline, the upgrade
 * request, then the deadline lifted and the lasting time-outs set.
 */
#include "nodes/common/DeviceWebSocket.h"

#include "nodes/common/DeadlineSocket.h"
#include "poco-ws-fix/WsHandshake.h"

#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>

namespace tvq::nodes {

// The new session replaces the one the caller's pointer held, and stays there even if the
// handshake throws.
std::unique_ptr<WsFrameSocket> openDeviceWebSocket(const std::string& host, uint16_t port, const std::string& path,
                                                   const std::string& password,
                                                   std::unique_ptr<Poco::Net::HTTPClientSession>& session) {
    // A device that trickles its answer must not hold the hand-shake beyond the sum of its waits.
    session = deadlineHttpSession(host, port, ExchangeDeadline(kDeviceHandshakeBudget));
    Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, path, Poco::Net::HTTPMessage::HTTP_1_1);
    request.set("Origin", "http://" + host);
    if (!password.empty()) request.set("Authorization", "Bearer " + password);
    Poco::Net::HTTPResponse response;
    std::unique_ptr<WsFrameSocket> socket = WsHandshake::connect(*session, request, response);
    // Until it is lifted, the deadline overrides the socket's own time-outs and would fail waits
    // once the 10 s budget (2 x 5 s) is spent.
    liftDeadline(socket->socket());
    socket->setReceiveTimeout(Poco::Timespan(1, 0));
    socket->setSendTimeout(Poco::Timespan(3, 0));
    return socket;
}

} // namespace tvq::nodes
