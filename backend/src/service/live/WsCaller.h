#pragma once
#include "service/live/BrowserBound.h"
#include "service/sessions/Roles.h"

#include <Poco/Net/HTTPServerRequest.h>

#include <string>

namespace tvq {

// Who opened a browser connection, taken from its upgrade request: the role decides what its
// messages may change, the client text groups its connections for per-client bounds.
struct WsCaller {
    Role role = Role::None;
    // "user " and the name a trusted proxy gives, else "address " and the peer's IP address
    // (a mapped IPv4 address as IPv4).
    std::string client;
};

WsCaller wsCallerOf(const Poco::Net::HTTPServerRequest& request);

// Whose share of the live connections an upgrade request takes: the user a trusted proxy names,
// else the browser (its device cookie) of the session it is let in by, else that session, else the callers of a proxy with that role and no name, else
// this machine's loopback address or the remote address; and beside it its client's share
// (Caller::clientShare). Only privileged callers (this machine, a proxy's admin) may take the reserve.
BrowserBound::Caller liveShareOf(const Poco::Net::HTTPServerRequest& request);

} // namespace tvq
