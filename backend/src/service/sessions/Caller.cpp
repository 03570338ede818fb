/*
 * Turns a request head and its socket peer into one Caller record, from which the later questions
 * about that caller are answered. decideCaller reads the headers; callerOf prefers a record the
 * request already carries and decides afresh only without one. Role, user and forwarded client are
 * taken from the head only when the peer is a trusted proxy. Session liveness is not stored:
 * SessionAuth is asked at each call, so two calls on one record may differ.
 */
#include "service/sessions/Caller.h"

#include "service/sessions/ClientNetwork.h"
#include "service/sessions/ForwardedClient.h"
#include "service/sessions/SessionAuth.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>
#include <Poco/Net/NameValueCollection.h>

namespace tvq {

namespace {

constexpr const char* kRoleField = "X-Norvelcom-Role";
constexpr const char* kUserField = "X-Norvelcom-User";

std::string cookieOf(const Poco::Net::HTTPRequest& head)
{
    try {
        Poco::Net::NameValueCollection cookies;
        head.getCookies(cookies);
        return cookies.get(SessionAuth::kCookieName, "");
    } catch (...) {
        return {};
    }
}

// A client a trusted proxy forwards, told apart from the same address calling directly.
std::string forwardedKey(const Poco::Net::IPAddress& client, const Poco::Net::IPAddress& proxy)
{
    return "client " + clientNetwork(client) + " via " + proxy.toString();
}

} // namespace

Caller decideCaller(const Poco::Net::HTTPRequest& head, const Poco::Net::IPAddress& peer)
{
    Caller caller;
    caller.address = plainAddress(peer);
    caller.viaProxy = isTrustedProxy(caller.address);
    caller.thisMachine = !caller.viaProxy && caller.address.isLoopback();
    caller.role = standaloneRole();
    caller.sessionCookie = cookieOf(head);
    if (!caller.viaProxy)
        return caller; // anyone else could name any role, user or client it likes
    try {
        // Without this field proxyRole stays None, so the caller still needs a login, while role
        // keeps the standalone default.
        if (head.has(kRoleField)) {
            caller.proxyRole = roleNamed(head.get(kRoleField));
            caller.role = caller.proxyRole; // an unknown role grants nothing, not the default
        }
        caller.user = head.get(kUserField, "");
        if (const auto client = forwardedClient(head))
            caller.forwarded = plainAddress(*client);
    } catch (...) {
        // The throw may come after a role was taken, so both are reset: a half-read head grants
        // nothing.
        caller.proxyRole = Role::None;
        caller.role = Role::None;
    }
    return caller;
}

Caller callerOf(const Poco::Net::HTTPServerRequest& request)
{
    if (const auto* carried = dynamic_cast<const CarriesCaller*>(&request))
        return carried->caller();
    try {
        return decideCaller(request, request.clientAddress().host());
    } catch (const Poco::Exception& e) {
        try {
            Poco::Logger::get("SessionAuth").warning("clientAddress() failed: " + e.displayText());
        } catch (...) {
        }
    } catch (...) {
    }
    Caller stranger;
    stranger.role = Role::None;
    return stranger;
}

std::string lockOutKeyOf(const Poco::Net::HTTPServerRequest& request)
{
    try {
        return callerOf(request).lockOutKey();
    } catch (...) {
        return "?";
    }
}

std::string Caller::liveSession() const
{
    return SessionAuth::passwordSet() && SessionAuth::sessionLive(sessionCookie) ? sessionCookie : std::string();
}

bool Caller::blockedWithoutPassword() const
{
    return needsLogin() && !SessionAuth::passwordSet();
}

bool Caller::admitted() const
{
    return !needsLogin() || !liveSession().empty();
}

std::string Caller::clientShare() const
{
    try {
        if (!viaProxy)
            return thisMachine ? std::string() : "client " + clientNetwork(address);
        if (forwarded)
            return forwardedKey(*forwarded, address);
    } catch (...) {
    }
    return {};
}

std::string Caller::lockOutKey() const
{
    if (!viaProxy)
        return clientNetwork(address);
    if (forwarded)
        return forwardedKey(*forwarded, address);
    return "proxy " + address.toString();
}

} // namespace tvq
