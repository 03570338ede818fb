#include "service/live/WsCaller.h"

#include "core/Utf8Cut.h"
#include "service/sessions/SessionAuth.h"
#include "service/sessions/ShareCaller.h"

namespace tvq {

WsCaller wsCallerOf(const Poco::Net::HTTPServerRequest& request) {
    WsCaller caller;
    caller.role = requestRole(request);
    const std::string user = requestUser(request);
    if (!user.empty()) {
        caller.client = "user " + user;
        return caller;
    }
    try {
        caller.client = "address " + request.clientAddress().host().toString();
    } catch (...) {
        caller.client = "address unknown";
    }
    return caller;
}

BrowserBound::Caller liveShareOf(const Poco::Net::HTTPServerRequest& request) {
    BrowserBound::Caller caller;
    std::string address = "unknown";
    try {
        address = request.clientAddress().host().toString();
    } catch (...) {
    }
    try {
        const Role role = requestRole(request);
        caller.privileged = privilegedCaller(request);
        caller.client = shareClient(request);
        caller.clientLabel = caller.client.substr(caller.client.find(' ') + 1);
        if (proxyNamesKnownRole(request)) {
            if (const std::string user = requestUser(request); !user.empty()) {
                caller.key = "proxy " + address + " user " + user;
                caller.label = "user \"" + user.substr(0, utf8CutLength(user, 64)) + "\" via " + address;
                return caller;
            }
        }
        if (const std::string token = SessionAuth::sessionCookie(request);
            !token.empty() && SessionAuth::sessionLive(token)) {
            caller.key = "session " + token;
            caller.label = "a session from " + address;
            return caller;
        }
        if (proxyNamesKnownRole(request)) {
            caller.key = "proxy " + address + " role " + roleName(role);
            caller.label = "role " + std::string(roleName(role)) + " via " + address + " (no user named)";
            return caller;
        }
        if (SessionAuth::isLoopback(request)) {
            // Each loopback address its own user: local tools and a local proxy that names no
            // users are told apart by the address they use.
            caller.key = "loopback " + address;
            caller.label = "this machine (" + address + ")";
            return caller;
        }
    } catch (...) {
    }
    caller.key = "address " + address;
    caller.label = address;
    return caller;
}

} // namespace tvq
