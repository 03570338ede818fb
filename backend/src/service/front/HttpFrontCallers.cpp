#include "service/front/HttpFrontCallers.h"

#include "core/Utf8Cut.h"
#include "service/sessions/AuthReplies.h"
#include "service/sessions/Roles.h"
#include "service/sessions/SessionAuth.h"
#include "service/sessions/ShareCaller.h"

#include <Poco/Net/NameValueCollection.h>

namespace tvq {

namespace {

std::string liveSession(const Poco::Net::HTTPRequest& head)
{
    if (!SessionAuth::passwordSet())
        return {};
    Poco::Net::NameValueCollection cookies;
    head.getCookies(cookies);
    const std::string token = cookies.get(SessionAuth::kCookieName, "");
    return SessionAuth::sessionLive(token) ? token : std::string();
}

} // namespace

std::string loginRefusalBody(const Poco::Net::HTTPRequest& head)
{
    Poco::Net::NameValueCollection cookies;
    try {
        head.getCookies(cookies);
    } catch (...) {
    }
    return loginRequiredBody(cookies.get(SessionAuth::kCookieName, ""));
}

bool admittedCaller(const Poco::Net::HTTPRequest& head, const Poco::Net::IPAddress& peer)
{
    if (proxyNamesKnownRole(head, peer))
        return true; // the proxy logged its user in; the handlers check what the role may do
    if (peer.isLoopback() && !isTrustedProxy(peer))
        return true;
    return !liveSession(head).empty();
}

SpoolBudget::Caller spoolCaller(const Poco::Net::HTTPRequest& head, const Poco::Net::IPAddress& peer)
{
    const std::string address = peer.toString();
    const bool privileged = privilegedCaller(head, peer);
    const std::string client = shareClient(head, peer);
    try {
        if (proxyNamesKnownRole(head, peer)) {
            // Every user behind a proxy shares its address: its user is the caller, whatever
            // session its browser may also carry.
            const std::string user = head.get("X-Norvelcom-User", "");
            const std::string shown = user.substr(0, utf8CutLength(user, 64));
            return {"proxy " + address + " user " + user, "user \"" + shown + "\" via " + address, privileged, client};
        }
        if (const std::string token = liveSession(head); !token.empty())
            return {"session " + token, "a session from " + address, privileged, client};
    } catch (...) {
    }
    return {"address " + address, address, privileged, client};
}

} // namespace tvq
