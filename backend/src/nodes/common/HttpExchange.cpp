#include "nodes/common/HttpExchange.h"

#include "core/PrintablePreview.h"
#include "nodes/common/HttpRequestPath.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>

#include <istream>
#include <ostream>

namespace tvq::nodes {

bool HttpExchange::perform(const std::string& method, const std::string& requestPath, const std::string& body,
                           Poco::Logger& logger, Answer& answer) const {
    answer = Answer();
    std::string path, error;
    if (!sanitizeRequestPath(requestPath.empty() ? std::string("/") : requestPath, path, error)) {
        logger.warning(tag + " " + method + " refused: " + error + " in path '" +
                       printablePreview(requestPath, 120, false) + "'");
        return false;
    }
    try {
        Poco::Net::HTTPClientSession session(host, port);
        session.setTimeout(Poco::Timespan(5, 0));
        Poco::Net::HTTPRequest request(method, path, Poco::Net::HTTPMessage::HTTP_1_1);
        request.setHost(host);
        if (acceptJson) request.set("Accept", "application/json");
        if (!bearerToken.empty()) request.set("Authorization", "Bearer " + bearerToken);
        if (method == "POST" || method == "PUT") {
            request.setContentType("application/json");
            request.setContentLength(static_cast<std::streamsize>(body.size()));
            std::ostream& out = session.sendRequest(request);
            out.write(body.data(), static_cast<std::streamsize>(body.size()));
            out.flush();
        } else {
            session.sendRequest(request);
        }
        Poco::Net::HTTPResponse response;
        std::istream& in = session.receiveResponse(response);
        std::string received;
        char chunk[8192];
        while (!in.fail() && !in.bad() && received.size() < kReadLimit) {
            in.read(chunk, sizeof(chunk));
            const std::streamsize n = in.gcount();
            if (n <= 0) break;
            received.append(chunk, static_cast<std::size_t>(n));
        }
        answer.status = static_cast<int32_t>(response.getStatus());
        answer.server = response.get("Server", "");
        answer.body = std::move(received);
        answer.sentPath = path;
        return true;
    } catch (const Poco::Exception& e) {
        logger.warning(tag + " " + method + " " + path + ": " + e.displayText());
    } catch (...) {
    }
    answer = Answer();
    return false;
}

void HttpExchange::logReachable(int32_t status, Poco::Logger& logger) const {
    try {
        logger.information(tag + " reachable: " + host + ":" + std::to_string(port) + " (status " +
                           std::to_string(status) + ")");
    } catch (...) {
    }
}

} // namespace tvq::nodes
