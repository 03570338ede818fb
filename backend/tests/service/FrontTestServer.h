#pragma once
// The HTTP front on an ephemeral port of a given local address, with no service objects behind
// it, and a small client that returns status, headers and body of one request.

#include "service/front/Cors.h"
#include "service/front/HttpFront.h"
#include "service/RequestHandlerFactory.h"
#include "support/HangDeadline.h"

#include <Poco/AutoPtr.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/StreamCopier.h>
#include <Poco/Util/MapConfiguration.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tvq::test {

struct Reply {
    int status = 0;
    std::string body;
    Poco::Net::HTTPResponse response;
    std::vector<Poco::Net::HTTPCookie> cookies;
    bool has(const std::string& name) const { return response.has(name); }
    std::string header(const std::string& name) const { return response.get(name, ""); }
};

class FrontTestServer {
public:
    explicit FrontTestServer(Poco::Logger& logger, const std::string& host = "127.0.0.1",
                             bool logRequests = true, HttpFrontLimits limits = smallLimits())
        : socket_(Poco::Net::SocketAddress(host, 0)) {
        Poco::AutoPtr<Poco::Util::MapConfiguration> cfg(new Poco::Util::MapConfiguration);
        cfg->setBool("http.logRequests", logRequests);
        auto* factory = new RequestHandlerFactory(*cfg, logger, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr);
        Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
        params->setKeepAlive(true);
        params->setTimeout(limits.headTimeout);
        server_ = std::make_unique<HttpFront>(factory, socket_, params, limits, logger);
        server_->start();
    }
    ~FrontTestServer() { server_->stop(); }

    static HttpFrontLimits smallLimits() {
        HttpFrontLimits limits;
        limits.workers = 4;
        return limits;
    }
    HttpFront& front() { return *server_; }

    std::string host() const { return socket_.address().host().toString(); }
    Poco::UInt16 port() const { return socket_.address().port(); }

private:
    Poco::Net::ServerSocket socket_;
    std::unique_ptr<HttpFront> server_;
};

// Accepts the development server's origins for one test, as a development build does.
class DevOrigins {
public:
    explicit DevOrigins(bool allow) : before_(cors::devOriginsAllowed()) { cors::allowDevOrigins(allow); }
    ~DevOrigins() { cors::allowDevOrigins(before_); }
    DevOrigins(const DevOrigins&) = delete;
    DevOrigins& operator=(const DevOrigins&) = delete;

private:
    bool before_;
};

// One request on a fresh connection; sourceHost binds the client side when not empty.
inline Reply request(const std::string& host, Poco::UInt16 port, const std::string& method,
                     const std::string& uri, const std::string& body = "",
                     const std::map<std::string, std::string>& headers = {},
                     const std::string& sourceHost = "") {
    Poco::Net::StreamSocket socket(Poco::Net::SocketAddress::IPv4);
    if (!sourceHost.empty()) socket.impl()->bind(Poco::Net::SocketAddress(sourceHost, 0), false);
    // Only a hang may reach these: a loaded machine can take many seconds over one request.
    const Poco::Timespan hang(kHangDeadline.count(), 0);
    socket.connect(Poco::Net::SocketAddress(host, port), hang);
    Poco::Net::HTTPClientSession session(socket);
    session.setTimeout(hang);
    Poco::Net::HTTPRequest req(method, uri, Poco::Net::HTTPMessage::HTTP_1_1);
    req.setHost(host, port);
    for (const auto& [k, v] : headers) req.set(k, v);
    if (!body.empty() || method == "POST" || method == "PUT") req.setContentLength(body.size());
    session.sendRequest(req) << body;
    Reply reply;
    std::istream& in = session.receiveResponse(reply.response);
    reply.status = reply.response.getStatus();
    Poco::StreamCopier::copyToString(in, reply.body);
    reply.response.getCookies(reply.cookies);
    return reply;
}

}  // namespace tvq::test
