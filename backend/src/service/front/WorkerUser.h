#pragma once
// Whose share of the front's workers a request takes. A user is a live session, the user a
// trusted proxy names, or else a client network (an IPv4 address, an IPv6 /64; behind a trusted
// proxy naming no user, the proxy itself). The workers' reserve is for the administrator: this
// machine without a session and a trusted proxy naming role admin, not every password login (a
// session is a user, wherever its browser is); /health, which asks nothing of anyone, may use it too.

#include "core/SharePool.h"
#include "service/sessions/Caller.h"

#include <Poco/Net/HTTPRequest.h>

namespace tvq {

struct WorkerUser {
    SharePool::Holder holder; // its key, and whether it may use the reserve
    bool byAddress = false;   // known by its client network alone (no session, no proxied user)
};

WorkerUser workerUser(const Poco::Net::HTTPRequest& head, const Caller& caller);

} // namespace tvq
