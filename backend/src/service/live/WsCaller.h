#pragma once
#include "service/sessions/Roles.h"

#include <Poco/Net/HTTPServerRequest.h>

#include <string>

namespace tvq {

// Who opened a browser connection, taken from its upgrade request: the role decides what its
// messages may change, the client text groups its connections for per-client bounds.
struct WsCaller {
    Role role = Role::None;
    // "user " and the name a trusted proxy gives, else "address " and the peer's IP address.
    std::string client;
};

WsCaller wsCallerOf(const Poco::Net::HTTPServerRequest& request);

} // namespace tvq
