#include "service/HttpFrontCallers.h"

#include "service/Roles.h"
#include "service/SessionAuth.h"

#include <Poco/Net/NameValueCollection.h>

namespace tvq {

bool admittedCaller(const Poco::Net::HTTPRequest& head, const Poco::Net::IPAddress& peer)
{
    if (proxyNamesKnownRole(head, peer))
        return true; // the proxy logged its user in; the handlers check what the role may do
    if (peer.isLoopback() && !isTrustedProxy(peer))
        return true;
    if (!SessionAuth::passwordSet())
        return false;
    Poco::Net::NameValueCollection cookies;
    head.getCookies(cookies);
    return SessionAuth::sessionLive(cookies.get(SessionAuth::kCookieName, ""));
}

} // namespace tvq
