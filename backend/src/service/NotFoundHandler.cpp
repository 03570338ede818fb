/*
 * Answers every request it is given with a short plain-text 404, whatever the method or path.
 * Status and type are set first because send() writes the head; exceptions end at the error
 * stream.
 */
#include "service/NotFoundHandler.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <iostream>

namespace tvq {

void NotFoundHandler::handleRequest(Poco::Net::HTTPServerRequest&,
                                    Poco::Net::HTTPServerResponse& response) {
    try {
        response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
        response.setContentType("text/plain; charset=utf-8");
        response.send() << "404 Not Found";
    } catch (const Poco::Exception& e) {
        std::cerr << "NotFoundHandler failed: " << e.displayText() << '\n';
    } catch (...) {
        std::cerr << "NotFoundHandler failed (unknown)." << '\n';
    }
}

}  // namespace tvq
