#pragma once
// Who a caller is, decided once from a request head and its socket peer when the front has read
// the head, and read by everything that asks: the pools (workers, spool, live sockets), the
// lock-outs and the password-check line, the role checks and the admission of the API. An IPv4
// address mapped into IPv6 ("::ffff:192.0.2.7", how IPv4 callers reach a socket bound to "::")
// is its IPv4 address throughout, so 127.0.0.1 is this machine on either socket.

#include "service/sessions/Roles.h"

#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/IPAddress.h>

#include <optional>
#include <string>

namespace tvq {

struct Caller {
    Poco::Net::IPAddress address;  // the socket's peer, a mapped IPv4 address as IPv4
    bool thisMachine = false;      // a loopback peer that is no trusted proxy relaying someone else
    bool viaProxy = false;         // the peer is a trusted proxy
    Role proxyRole = Role::None;   // the known role a trusted proxy names (it logged its user in)
    Role role = Role::None;        // what the handlers grant: a trusted proxy's role, else the standalone default
    std::string user;              // the user a trusted proxy names
    std::optional<Poco::Net::IPAddress> forwarded; // the client a trusted proxy forwards
    std::string sessionCookie;     // the session cookie's token as sent, live or not

    // A trusted proxy vouches for its caller: it names "admin", "operator" or "viewer".
    bool vouched() const { return proxyRole != Role::None; }
    // Neither this machine nor vouched for: only a login lets it in.
    bool needsLogin() const { return !thisMachine && !vouched(); }
    // Needs a login while no password is set: remote access is closed to it altogether.
    bool blockedWithoutPassword() const;
    // May take the reserve every pool keeps for the administrator: this machine and a proxy's
    // admin. A password login may not: whoever knows the password can log in from many places,
    // and the administrator must still get in beside them.
    bool privileged() const { return thisMachine || proxyRole == Role::Admin; }
    // The session cookie's token while its session is live (a password set), else "". Asked at
    // the act: a logout or a password change ends it between the head and the handler.
    std::string liveSession() const;
    // Let into the API and the live socket: this machine, vouched for, or a live session.
    bool admitted() const;
    // The client whose share it draws on beside its own: "client " and its network (the IPv4
    // address, the IPv6 /64), behind a trusted proxy the forwarded client's with " via " and the
    // proxy. "" for this machine and for a proxy that forwards no client (its callers would be one).
    std::string clientShare() const;
    // Whom lock-outs and the password-check line count it against: its network; behind a trusted
    // proxy "client <network> via <proxy>", or "proxy <address>" when the proxy forwards none.
    std::string lockOutKey() const;
};

Caller decideCaller(const Poco::Net::HTTPRequest& head, const Poco::Net::IPAddress& peer);

// A request that carries the caller the front decided when it read its head.
class CarriesCaller {
public:
    virtual const Caller& caller() const = 0;

protected:
    ~CarriesCaller() = default;
};

// The caller the front decided for this request; decided from the request itself for one that
// came another way (a test's). Never throws: a peer that cannot be read is a stranger.
Caller callerOf(const Poco::Net::HTTPServerRequest& request);

// callerOf(request).lockOutKey(), "?" when it cannot be told. Never throws.
std::string lockOutKeyOf(const Poco::Net::HTTPServerRequest& request);

} // namespace tvq
