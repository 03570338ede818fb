// The token diagnostic of the DHD node: how a console answers one auth request.

#include "nodes/common/DeadlineSocket.h"
#include "nodes/common/WebSocketClose.h"
#include "nodes/common/WsJsonExchange.h"
#include "nodes/console/DhdControlImpl.h"
#include "nodes/console/DhdProtocol.h"
#include "nodes/console/DhdRequests.h"
#include "nodes/console/DhdTokenMask.h"
#include "poco-ws-fix/WsHandshake.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>

#include <cctype>
#include <exception>
#include <sstream>
#include <vector>

namespace tvq::nodes {

namespace {

// Size of the single receive below, in bytes; it bounds how much of an answer the result can show.
constexpr int kProbeBuffer = 16384;

// Poco's stringify without an indent writes the object on one line, which keeps the request
// readable inside a JSON string.
std::string compact(const Poco::JSON::Object::Ptr& object) {
    std::ostringstream out;
    object->stringify(out);
    return out.str();
}

} // namespace

// Makes one connection, sends one auth request and reads one frame. Failures of the exchange are
// written to "error" in the result instead of being thrown, and the fields set before the failure
// stay, so the caller can see how far it got.
Poco::JSON::Object::Ptr DhdControlImpl::probeAuth(const std::string& host, uint16_t port, const std::string& token,
                                                  const std::string& path) {
    Poco::JSON::Object::Ptr result = new Poco::JSON::Object;
    // front() and back() need a non-empty string, hence the first test. isspace is undefined for
    // negative values, so a plain char above 0x7F has to be cast first.
    const bool leading = !token.empty() && std::isspace(static_cast<unsigned char>(token.front()));
    const bool trailing = !token.empty() && std::isspace(static_cast<unsigned char>(token.back()));
    result->set("tokenLen", static_cast<int64_t>(token.size()));
    result->set("tokenStripped", leading || trailing);
    result->set("tokenLeadingWs", leading);
    result->set("tokenTrailingWs", trailing);
    const Poco::JSON::Object::Ptr request = dhdAuthRequest(1, token);
    // Rebuilds the request with asterisks of the same length, so the result shows its shape and
    // size but not the token.
    result->set("sentRequest", compact(dhdAuthRequest(1, std::string(token.size(), '*'))));
    // Checked before any connection is opened, because the path goes into the HTTP request line as
    // it is.
    if (!isSafeRequestPath(path)) {
        result->set("error", "path must start with '/' and hold no blanks or control characters");
        return result;
    }
    try {
        // The probe answers an HTTP request: a console that trickles cannot hold it.
        const auto session = deadlineHttpSession(host, port, ExchangeDeadline(kDhdExchangeBudget));
        Poco::Net::HTTPRequest upgrade(Poco::Net::HTTPRequest::HTTP_GET, path, Poco::Net::HTTPMessage::HTTP_1_1);
        Poco::Net::HTTPResponse response;
        std::unique_ptr<WsFrameSocket> socket = WsHandshake::connect(*session, upgrade, response);
        socket->setReceiveTimeout(Poco::Timespan(5, 0));
        result->set("wsStatus", static_cast<int>(response.getStatus()));
        sendJson(*socket, request);
        std::vector<char> frame(kProbeBuffer);
        int flags = 0;
        // One receive only: the answer shown is the first frame, whatever it holds. An empty frame
        // counts as no answer.
        const int received = socket->receiveFrame(frame.data(), kProbeBuffer, flags);
        if (received < 1) {
            result->set("error", "no frame received");
        } else {
            // The console may repeat the token in its answer, so the text is masked before it is
            // stored; the exception texts below get the same treatment.
            result->set("rawResponse", maskDhdToken(std::string(frame.data(), std::size_t(received)), token));
            // The flags also carry the final-frame bit; the mask leaves just the opcode, such as 1
            // for text.
            result->set("frameOpcode", flags & WsFrameSocket::OpMask);
        }
        sendNormalClosure(*socket);
    } catch (const Poco::Exception& e) {
        result->set("error", "Poco: " + maskDhdToken(e.displayText(), token));
    } catch (const std::exception& e) {
        result->set("error", "std: " + maskDhdToken(e.what(), token));
    } catch (...) {
        result->set("error", "unknown");
    }
    return result;
}

} // namespace tvq::nodes
