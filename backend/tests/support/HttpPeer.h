#pragma once
#include "support/PythonPeer.h"

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace tvq::test {

// The recording HTTP peer (peers/http_peer.py) on a loopback port of its own: each request
// it receives comes back from next() as JSON; answer() sets the answer it gives next.
struct HttpPeer {
    PythonPeer process{"http_peer.py", {}};
    uint16_t port = static_cast<uint16_t>(std::stoi(process.readLine()));

    // An empty `server` answers without a "Server" header.
    void answer(int status, const std::string& body, const std::string& server = "peer") {
        Poco::JSON::Object spec;
        spec.set("status", status);
        spec.set("body", body);
        if (server.empty())
            spec.set("server", Poco::Dynamic::Var());
        else
            spec.set("server", server);
        std::ostringstream text;
        spec.stringify(text);
        Poco::Net::HTTPClientSession session("127.0.0.1", port);
        Poco::Net::HTTPRequest request("POST", "/__answer", Poco::Net::HTTPMessage::HTTP_1_1);
        request.setContentLength(static_cast<std::streamsize>(text.str().size()));
        session.sendRequest(request) << text.str();
        Poco::Net::HTTPResponse response;
        session.receiveResponse(response);
    }

    Poco::JSON::Object::Ptr next() {
        return Poco::JSON::Parser().parse(process.readLine()).extract<Poco::JSON::Object::Ptr>();
    }

    // A header of a recorded request, "<none>" when it was not sent.
    static std::string header(const Poco::JSON::Object::Ptr& request, const std::string& name) {
        auto headers = request->getObject("headers");
        return headers->has(name) ? headers->getValue<std::string>(name) : "<none>";
    }
};

} // namespace tvq::test
