#include "service/live/WsCaller.h"

#include "core/Utf8Cut.h"
#include "service/sessions/Caller.h"
#include "service/sessions/DeviceCookie.h"

namespace tvq {

WsCaller wsCallerOf(const Poco::Net::HTTPServerRequest& request) {
    const Caller who = callerOf(request);
    WsCaller caller;
    caller.role = who.role;
    caller.client = who.user.empty() ? "address " + who.address.toString() : "user " + who.user;
    return caller;
}

BrowserBound::Caller liveShareOf(const Poco::Net::HTTPServerRequest& request) {
    const Caller who = callerOf(request);
    BrowserBound::Caller caller;
    const std::string address = who.address.toString();
    try {
        caller.privileged = who.privileged();
        caller.client = who.clientShare();
        caller.clientLabel = caller.client.substr(caller.client.find(' ') + 1);
        if (who.vouched() && !who.user.empty()) {
            caller.key = "proxy " + address + " user " + who.user;
            caller.label = "user \"" + who.user.substr(0, utf8CutLength(who.user, 64)) + "\" via " + address;
            return caller;
        }
        if (const std::string token = who.liveSession(); !token.empty()) {
            // The browser it logged in from, when it shows its device cookie: a browser that logs
            // in again and again is still one login of its client.
            if (const std::string device = DeviceCookie::deviceOf(request); !device.empty()) {
                caller.key = "device " + device;
                caller.label = "a browser from " + address;
                return caller;
            }
            caller.key = "session " + token;
            caller.label = "a session from " + address;
            return caller;
        }
        if (who.vouched()) {
            caller.key = "proxy " + address + " role " + roleName(who.role);
            caller.label = "role " + std::string(roleName(who.role)) + " via " + address + " (no user named)";
            return caller;
        }
        if (who.thisMachine) {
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
