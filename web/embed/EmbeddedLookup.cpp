// Maps a request URI onto an embedded file, or onto the start page for a client-side route
// of the web app.
#include "EmbeddedReply.h"
#include "service/EmbeddedAssets.h"

#include <Poco/Net/HTTPRequestHandler.h>

namespace tvq::embedded {

bool hasFileExtension(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    return last.find('.') != std::string::npos;
}

Poco::Net::HTTPRequestHandler* handlerFor(const std::string& uri) {
    try {
        const auto q = uri.find('?');
        const std::string path = q == std::string::npos ? uri : uri.substr(0, q);
        if (auto* h = findHandler(path)) return h;
        // Paths without a dot in their last segment (/settings, /nodes/abc, /manual/) are
        // routes of the app: answer them with the start page so reloads and deep links work.
        if (!hasFileExtension(path)) return findHandler("/index.html");
    } catch (...) {
    }
    return nullptr;
}

}  // namespace tvq::embedded
