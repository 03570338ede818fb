/*
 * Builds whole HTTP/1.1 refusals as strings, head and JSON body together, so they can be sent
 * without a server session, and closes sockets with a reset. bodyTimeoutReply words its reason
 * from the pace limits, errorBody wraps it as JSON and refusalReply puts the head before it.
 */
#include "service/front/HttpFrontReplies.h"

#include <Poco/JSON/Object.h>
#include <Poco/Net/HTTPResponse.h>

#include <sstream>

namespace tvq {

using Poco::Net::HTTPResponse;

void resetQuietly(Poco::Net::StreamSocket& socket)
{
    try {
        // A linger time of 0 is what turns the close into a reset, so it must be set first. Its
        // failure is swallowed apart from the close's, so the close is still tried.
        socket.setLinger(true, 0);
    } catch (...) {
    }
    try {
        socket.close();
    } catch (...) {
    }
}

std::string bodyTimeoutReply(const TransferPace::Limits& pace)
{
    // The divisions drop the remainder: a gap of 2500 is told as 2 s.
    return refusalReply(HTTPResponse::HTTP_REQUEST_TIMEOUT,
                        errorBody("the request body did not arrive in time (at least " +
                                  std::to_string(pace.minBytesPerSecond) + " bytes/s after " +
                                  std::to_string(pace.grace.count() / 1000) + " s, no pause over " +
                                  std::to_string(pace.gap.count() / 1000) + " s)"));
}

std::string errorBody(const std::string& reason)
{
    Poco::JSON::Object error;
    error.set("ok", false);
    error.set("error", reason);
    std::ostringstream body;
    error.stringify(body);
    return body.str();
}


std::string refusalReply(int status, const std::string& body)
{
    HTTPResponse response(Poco::Net::HTTPMessage::HTTP_1_1, HTTPResponse::HTTPStatus(status));
    response.setContentType("application/json; charset=utf-8");
    response.set("Cache-Control", "no-store");
    if (status == HTTPResponse::HTTP_SERVICE_UNAVAILABLE || status == HTTPResponse::HTTP_TOO_MANY_REQUESTS)
        response.set("Retry-After", "5");
    response.setContentLength(std::streamsize(body.size()));
    response.setKeepAlive(false);
    std::ostringstream text;
    response.write(text);
    return text.str() + body;
}

} // namespace tvq
