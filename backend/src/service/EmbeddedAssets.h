#pragma once
// The web application and the manuals are compiled into the executable. The HTTP front asks
// this lookup for every request that no other handler takes.

#include <string>

namespace Poco::Net {
class HTTPRequestHandler;
}

namespace tvq::embedded {

// The handler for one embedded file (or the start page for a client-side route of the app),
// given the whole request URI, query included. Returns a new handler that the caller owns,
// or nullptr when nothing embedded answers the URI (the front then answers 404).
Poco::Net::HTTPRequestHandler* handlerFor(const std::string& uri);

}  // namespace tvq::embedded
