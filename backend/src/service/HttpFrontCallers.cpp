#include "service/HttpFrontCallers.h"

#include "service/Roles.h"
#include "service/SessionAuth.h"

#include <Poco/Net/NameValueCollection.h>

namespace tvq {

bool admittedCaller(const Poco::Net::HTTPRequest& head, const Poco::Net::IPAddress& peer)
{
    const bool proxy = isTrustedProxy(peer);
    if (proxy && head.has("X-Norvelcom-Role"))
        return true; // the proxy logged its user in; the handlers check the role it names
    if (peer.isLoopback() && !proxy)
        return true;
    if (!SessionAuth::passwordSet())
        return false;
    Poco::Net::NameValueCollection cookies;
    head.getCookies(cookies);
    return SessionAuth::sessionLive(cookies.get(SessionAuth::kCookieName, ""));
}

} // namespace tvq
