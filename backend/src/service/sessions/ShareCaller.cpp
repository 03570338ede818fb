/*
 * Both questions are settled from the request head and the peer address; the overloads taking a
 * server request only look up the peer and pass it on. The trusted-proxy test comes first, so a
 * proxy on loopback is judged by what it forwards, not by its own address. An exception on the way
 * ends as not privileged, or as no client share.
 */
#include "service/sessions/ShareCaller.h"

#include "service/sessions/ClientNetwork.h"
#include "service/sessions/LoginThrottleKey.h"
#include "service/sessions/Roles.h"

namespace tvq {

bool privilegedCaller(const Poco::Net::HTTPRequest& head, const Poco::Net::IPAddress& peer)
{
    try {
        if (!isTrustedProxy(peer))
            return peer.isLoopback();
        return proxyNamesKnownRole(head, peer) && headRole(head, peer) == Role::Admin;
    } catch (...) {
        return false;
    }
}

bool privilegedCaller(const Poco::Net::HTTPServerRequest& request)
{
    try {
        return privilegedCaller(request, request.clientAddress().host());
    } catch (...) {
        return false;
    }
}

std::string shareClient(const Poco::Net::HTTPRequest& head, const Poco::Net::IPAddress& peer)
{
    try {
        if (!isTrustedProxy(peer))
            return peer.isLoopback() ? std::string() : "client " + clientNetwork(peer);
        // The proxy's address is part of the key: one client network reached through two proxies
        // draws on two shares, neither of them its directly connected one.
        if (const auto client = forwardedClient(head))
            return "client " + clientNetwork(*client) + " via " + peer.toString();
    } catch (...) {
    }
    return {};
}

std::string shareClient(const Poco::Net::HTTPServerRequest& request)
{
    try {
        return shareClient(request, request.clientAddress().host());
    } catch (...) {
        return {};
    }
}

} // namespace tvq
