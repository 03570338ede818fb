// Stand-in used when the service is built without the embedded web application:
// nothing is embedded, so every asset request gets the front's 404.
#ifndef TVQ_HAVE_WEBASSETS

#include "service/EmbeddedAssets.h"

namespace tvq::embedded {

Poco::Net::HTTPRequestHandler* handlerFor(const std::string&) {
    return nullptr;
}

}  // namespace tvq::embedded

#endif
