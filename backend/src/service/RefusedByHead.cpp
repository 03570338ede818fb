/*
 * Predicts from method, path, origin and caller whether a request will be refused, so that its
 * body need not be read. The tests follow the order in RequestHandlerFactory, and a change to the
 * paths or gates there must be repeated here. True means certain refusal; false only means that
 * the body is read and the handler decides.
 */
#include "service/RefusedByHead.h"

#include "api/ApiReply.h"

#include "service/front/RequestChecks.h"

#include <string>

namespace tvq {

bool refusedByHead(const Poco::Net::HTTPRequest& head, const Caller& caller)
{
    try {
        const std::string& method = head.getMethod();
        if (method == "OPTIONS")
            return false; // a preflight, answered for any path
        const std::string& uri = head.getURI();
        // "/api/nodes?x=1" becomes "/api/nodes"; without a question mark the whole text is kept.
        const std::string path = uri.substr(0, uri.find('?'));
        const bool isLogin = path == "/api/login" || path == "/api/login/";
        const bool isLogout = path == "/api/logout" || path == "/api/logout/";
        const bool isPublic = path == "/api/me" || path == "/api/me/" || path == "/health" || path == "/health/" ||
                              path == "/api/manifest" || path == "/api/manifest/";
        const bool isApi = (path.size() >= 5 && path.compare(0, 5, "/api/") == 0) || path == "/api";
        const bool isWs = path == "/ws" || path == "/ws/";
        if ((isApi || isWs || isLogin || isLogout) && isStateChangingMethod(method) && !originAllowed(head))
            return true; // a foreign page's write: 403
        if (isLogin || isLogout)
            return false;
        if ((isApi || isWs) && !isPublic && !caller.admitted())
            return true; // 401, or 403 while no password is set
        if (!isApi || path == "/api/manifest" || path == "/api/manifest/")
            return false;
        if (splitApiPath(uri).size() < 2)
            return true; // no route: 404
        // The REST dispatcher's gate: every change needs the admin role (403).
        return (method == "POST" || method == "PUT" || method == "DELETE") && caller.role != Role::Admin;
    } catch (...) {
        // An error while judging counts as not refused, so the request takes the normal way.
        return false;
    }
}

} // namespace tvq
