/*
 * Answers a GET with a fixed JSON description of the plug-in, its route prefixes and its view, and
 * any other method with 405. The body is rendered to a string first, so that its exact length can
 * be sent in the header. No exception leaves the handler; failures go to the error stream.
 */
#include "service/ManifestHandler.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Object.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <iostream>
#include <sstream>

namespace tvq {

void ManifestHandler::handleRequest(Poco::Net::HTTPServerRequest& request,
                                    Poco::Net::HTTPServerResponse& response) {
    try {
        // HEAD counts as another method here and gets the 405 too.
        if (request.getMethod() != "GET") {
            response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_METHOD_NOT_ALLOWED);
            response.setContentType("application/json; charset=utf-8");
            response.send() << R"({"ok":false,"error":"GET only"})";
            return;
        }
        Poco::JSON::Object::Ptr routes = new Poco::JSON::Object;
        routes->set("http_prefix", "/plugin/tolvareen/");
        routes->set("ws_prefix", "/plugin/tolvareen/");
        Poco::JSON::Object::Ptr view = new Poco::JSON::Object;
        view->set("category", "Tools");
        view->set("id", "tolvareen");
        view->set("label", "Tolvareen");
        view->set("order", 60);
        Poco::JSON::Object root;
        root.set("ok", true);
        root.set("plugin", "tolvareen");
        root.set("routes", routes);
        root.set("version", "35.1106");
        root.set("view", view);
        std::ostringstream out;
        root.stringify(out);
        // Status, type, cache rule and length must all be set before send(), which writes the head
        // and returns the stream for the body.
        const std::string body = out.str();
        response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_OK);
        response.setContentType("application/json; charset=utf-8");
        response.set("Cache-Control", "no-store");
        response.setContentLength(static_cast<std::streamsize>(body.size()));
        response.send() << body;
    } catch (const Poco::Exception& e) {
        // Writing to the error stream can throw as well, if exceptions are enabled on it, so it
        // has its own guard.
        try {
            std::cerr << "ManifestHandler failed: " << e.displayText() << '\n';
        } catch (...) {
        }
    } catch (...) {
        try {
            std::cerr << "ManifestHandler failed (unknown)." << '\n';
        } catch (...) {
        }
    }
}

}  // namespace tvq
