/*
 * Runs one HTTP request against a device under a single deadline and reports the answer or logs
 * why there is none. Texts bound for the request line and headers are checked first, then a
 * connection is opened, the request sent and the reply read up to a limit. A 401 may lead to a
 * second, authenticated request on a new connection within the same deadline. Failures end as a
 * warning and a false result rather than an exception from the exchange.
 */
#include "nodes/common/HttpExchange.h"

#include "core/PrintablePreview.h"
#include "nodes/common/CappedReply.h"
#include "nodes/common/DeadlineSocket.h"
#include "nodes/common/HttpDigest.h"
#include "nodes/common/HttpRequestPath.h"

#include <Poco/Exception.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>

#include <algorithm>
#include <utility>
#include <istream>
#include <memory>
#include <mutex>
#include <ostream>

namespace tvq::nodes {

namespace {

void initSslOnce() {
    // Several threads may get here at once: call_once lets one initialise while the others wait,
    // and a call that throws leaves the flag unset for the next try.
    static std::once_flag once;
    std::call_once(once, [] { Poco::Net::initializeSSL(); });
}

bool holdsControlByte(const std::string& text) {
    for (const char c : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // count as control bytes, refusing UTF-8 text.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

// The name of the first text bound for a header line that holds a control byte: a line
// break there would start a header (or a request) of its own. Empty when all are clean.
std::string fieldWithControlByte(const HttpExchange& exchange, const std::string& method) {
    const std::pair<const char*, const std::string*> fields[] = {
        {"method", &method},
        {"host", &exchange.host},
        {"token", &exchange.bearerToken},
        {"user", &exchange.digestUser},
        {"content type", &exchange.bodyContentType},
    };
    for (const auto& [name, text] : fields)
        if (holdsControlByte(*text)) return name;
    return {};
}

} // namespace

bool HttpExchange::perform(const std::string& method, const std::string& requestPath, const std::string& body,
                           Poco::Logger& logger, Answer& answer, const std::string* logSubject) const {
    // Cleared first, so a refusal doesn't leave the caller with the result of an earlier call.
    answer = Answer();
    // This check comes before the path's because later log lines write the method as it stands;
    // here it still needs the printable preview.
    if (const std::string field = fieldWithControlByte(*this, method); !field.empty()) {
        logger.warning(tag + " " + printablePreview(method, 16, false) + " refused: control character in the " +
                       field);
        return false;
    }
    std::string path, error;
    if (!sanitizeRequestPath(requestPath.empty() ? std::string("/") : requestPath, path, error)) {
        logger.warning(tag + " " + method + " refused: " + error + " in path '" +
                       printablePreview(requestPath, 120, false) + "'");
        return false;
    }
    // The comparison is case-sensitive: with the default list, "PUT" carries the body and "put"
    // doesn't.
    const bool carriesBody = std::find(bodyMethods.begin(), bodyMethods.end(), method) != bodyMethods.end();
    // The Digest answer, when there is one, runs within the same deadline.
    const int connections = digestPassword.empty() ? 1 : 2;
    // With a budget of 5 s, the two waits of one connection give 10 s, and a Digest password
    // raises that to 20 s. A shared deadline replaces this sum, so time spent by earlier exchanges
    // is already gone.
    const ExchangeDeadline deadline =
        sharedDeadline ? *sharedDeadline : ExchangeDeadline(ExchangeWaits{budget, connections * kWaitsPerConnection});
    bool cut = false;
    // Whether the request went out whole: a device may act on a request it does not answer.
    bool sent = false;
    // One request on a connection of its own; `authorization` is added when not empty.
    auto exchange = [&](const std::string& authorization, Poco::Net::HTTPResponse& response) {
        Poco::Net::Context::Ptr context;
        if (tls) {
            initSslOnce();
            // Strict verification makes the handshake fail on a certificate that doesn't check
            // out; 9 limits the depth of the chain, and the last argument loads the system's
            // default CAs.
            context = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", "", "",
                                             Poco::Net::Context::VERIFY_STRICT, 9, true);
        }
        const std::unique_ptr<Poco::Net::HTTPClientSession> connection =
            deadlineHttpSession(host, port, deadline, context);
        Poco::Net::HTTPClientSession& session = *connection;
        Poco::Net::HTTPRequest request(method, path, Poco::Net::HTTPMessage::HTTP_1_1);
        request.setHost(host);
        if (acceptJson) request.set("Accept", "application/json");
        if (!bearerToken.empty()) request.set("Authorization", "Bearer " + bearerToken);
        // set() replaces a field of the same name, so the Digest answer takes the place of a
        // bearer token.
        if (!authorization.empty()) request.set("Authorization", authorization);
        if (carriesBody) {
            request.setContentType(bodyContentType);
            // The length counts bytes and must be set before sendRequest(), which writes the
            // headers.
            request.setContentLength(static_cast<std::streamsize>(body.size()));
            std::ostream& out = session.sendRequest(request);
            out.write(body.data(), static_cast<std::streamsize>(body.size()));
            // Flushing pushes buffered bytes out, so a failed write shows in the stream state read
            // on the next line.
            out.flush();
            sent = !!out;
        } else {
            sent = !!session.sendRequest(request);
        }
        CappedReply reply = readCappedBody(session, session.receiveResponse(response), readLimit);
        cut = reply.cut;
        // A member of a local isn't moved implicitly on return; without std::move the whole body
        // would be copied.
        return std::move(reply.bytes);
    };
    try {
        Poco::Net::HTTPResponse response;
        std::string received = exchange("", response);
        // Without a password or a challenge header, the 401 itself is the answer and the call
        // returns true. With both, a reply that has no usable Digest challenge makes
        // pickDigestChallenge() throw, which ends below as a warning and false.
        if (response.getStatus() == Poco::Net::HTTPResponse::HTTP_UNAUTHORIZED && !digestPassword.empty() &&
            response.has("WWW-Authenticate")) {
            const DigestChallenge challenge = pickDigestChallenge(response);
            // The hash covers the sanitized path, because that is what the request line carries.
            // The fresh cnonce goes with the default count of 1.
            const std::string authorization =
                digestAuthorization(challenge, digestUser, digestPassword, method, path, makeDigestCnonce());
            response = Poco::Net::HTTPResponse();
            received = exchange(authorization, response);
        }
        answer.status = static_cast<int32_t>(response.getStatus());
        answer.server = response.get("Server", "");
        answer.body = std::move(received);
        answer.sentPath = path;
        answer.cut = cut;
        if (cut)
            logger.warning(tag + " " + method + " " + (logSubject ? *logSubject : path) + ": " +
                           replyTooLargeText(readLimit) + ", the rest is not read");
        return true;
    } catch (const Poco::TimeoutException& e) {
        // Sent and unanswered is not the same as never sent: the device may have acted on it.
        std::string what = e.displayText();
        // If the whole deadline has passed, its own text is kept; otherwise a single wait ran out
        // and its shorter bound is named, such as 5 s of a total of 10 s.
        if (sent) what = "sent, " + (deadline.expired() ? what : deadline.waitExpiredText());
        logger.warning(tag + " " + method + " " + (logSubject ? *logSubject : path) + ": " + what);
    } catch (const Poco::Exception& e) {
        logger.warning(tag + " " + method + " " + (logSubject ? *logSubject : path) + ": " + e.displayText());
    } catch (...) {
    }
    answer = Answer();
    return false;
}

// The catch also covers building the text, so a failure in logging can't turn a successful check
// into an error.
void HttpExchange::logReachable(int32_t status, Poco::Logger& logger) const {
    try {
        logger.information(tag + " reachable: " + host + ":" + std::to_string(port) + " (status " +
                           std::to_string(status) + ")");
    } catch (...) {
    }
}

} // namespace tvq::nodes
