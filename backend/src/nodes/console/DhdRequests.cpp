/*
 * Opens WebSockets to the core and runs request and reply exchanges on them. connectDhdWebSocket
 * serves a lasting connection: its deadline ends with the hand-shake, and logging in is left to
 * the caller. openDhdSocket keeps the caller's deadline on the socket and logs in itself. On an
 * open socket dhdGet sends a request and awaitReply finds the answer by its msgID. Both openers
 * hand the HTTP session to the caller through `session`.
 */
#include "nodes/console/DhdRequests.h"

#include "nodes/common/DeadlineSocket.h"
#include "nodes/common/DeviceWebSocket.h"
#include "nodes/common/WsJsonExchange.h"
#include "nodes/console/DhdProtocol.h"
#include "poco-ws-fix/WsHandshake.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>

namespace tvq::nodes {

namespace {

// Without a bound, a core that keeps pushing updates could hold awaitReply for as long as it
// sends.
constexpr int kMaxSkippedMessages = 64;

// The upgrade of "/api/ws" on `session`.
std::unique_ptr<WsFrameSocket> upgradeDhdSession(Poco::Net::HTTPClientSession& session,
                                                 const Poco::Timespan& receiveTimeout) {
    Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, "/api/ws", Poco::Net::HTTPMessage::HTTP_1_1);
    Poco::Net::HTTPResponse response;
    std::unique_ptr<WsFrameSocket> socket = WsHandshake::connect(session, request, response);
    // Takes effect only after the upgrade; until then the session's deadline is what limits the
    // wait.
    socket->setReceiveTimeout(receiveTimeout);
    return socket;
}

} // namespace

std::unique_ptr<WsFrameSocket> connectDhdWebSocket(const std::string& host, uint16_t port,
                                                   std::unique_ptr<Poco::Net::HTTPClientSession>& session,
                                                   const Poco::Timespan& receiveTimeout) {
    // The hand-shake as a whole within its budget, then a connection kept open for as long as it serves.
    session = deadlineHttpSession(host, port, ExchangeDeadline(kDeviceHandshakeBudget));
    std::unique_ptr<WsFrameSocket> socket = upgradeDhdSession(*session, receiveTimeout);
    // Left in place, the hand-shake's budget would also cut off the connection that is meant to
    // stay open.
    liftDeadline(socket->socket());
    return socket;
}

std::unique_ptr<WsFrameSocket> openDhdSocket(const std::string& host, uint16_t port, const std::string& token,
                                             std::unique_ptr<Poco::Net::HTTPClientSession>& session,
                                             const ExchangeDeadline& deadline) {
    session = deadlineHttpSession(host, port, deadline);
    std::unique_ptr<WsFrameSocket> socket = upgradeDhdSession(*session, Poco::Timespan(5, 0));
    sendJson(*socket, dhdAuthRequest(1, token));
    WsMessageBuffer buffer;
    // The log-in uses msgID 1, so later requests on this socket need other numbers to be told
    // apart from it.
    const Poco::JSON::Object::Ptr reply = awaitReply(*socket, buffer, 1);
    if (reply.isNull()) throw Poco::Exception("DHD: no auth response");
    if (isSuccessReply(reply)) return socket;
    const std::string error = replyErrorText(reply);
    if (error.empty()) throw Poco::Exception("DHD: auth rejected");
    throw Poco::Exception("DHD: auth rejected \xE2\x80\x94 " + error);
}

Poco::JSON::Object::Ptr awaitReply(WsFrameSocket& socket, WsMessageBuffer& buffer, int64_t msgId) {
    for (int skipped = 0; skipped < kMaxSkippedMessages; ++skipped) {
        // Outside the try below, so a timeout or a broken connection ends the wait and reaches the
        // caller. Messages passed over are dropped, not kept: waiting for 8, a late reply to 7 and
        // pushes without a msgID are lost.
        const Poco::JSON::Object::Ptr message = receiveJson(buffer, socket, false);
        if (message.isNull()) return nullptr;
        if (!message->has("msgID")) continue;
        try {
            if (message->get("msgID").convert<int64_t>() == msgId) return message;
        } catch (...) {
            // a msgID that is no number answers nothing of ours
        }
    }
    return nullptr;
}

Poco::Dynamic::Var dhdGet(WsFrameSocket& socket, WsMessageBuffer& buffer, int64_t msgId, const std::string& path) {
    sendJson(socket, dhdRequest(msgId, "get", path));
    const Poco::JSON::Object::Ptr reply = awaitReply(socket, buffer, msgId);
    // An empty Var stands for no reply, a refusal and a missing payload alike; a payload of JSON
    // null looks the same.
    if (reply.isNull() || !isSuccessReply(reply) || !reply->has("payload")) return {};
    return reply->get("payload");
}

bool isSafeRequestPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    for (const char c : path) {
        // As a signed char, a byte from 0x80 up would be negative and refused below; the cast lets
        // UTF-8 names through. The refused range includes space, CR and LF, which would break up
        // an HTTP request line.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    return true;
}

} // namespace tvq::nodes
