#pragma once
// Who a caller is to the shared pools (live sockets, the upload spool, workers): whether it may
// take the reserve kept for the administrator, and which client's share it draws on.

#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/IPAddress.h>

#include <string>

namespace tvq {

// May take the reserve every pool keeps for the administrator: this machine (a loopback peer
// that is no trusted proxy) and a caller a trusted proxy names as "admin". A password login is
// not: whoever knows the password can log in from many places, and the administrator must still
// get in beside them.
bool privilegedCaller(const Poco::Net::HTTPRequest& head, const Poco::Net::IPAddress& peer);
bool privilegedCaller(const Poco::Net::HTTPServerRequest& request);

// The client whose share a caller draws on beside its own (its session's, its user's): its
// network (clientNetwork: the IPv4 address, the IPv6 /64), behind a trusted proxy the client the
// proxy forwards, grouped the same way. "" for a caller with no client share of its own: this
// machine, and a trusted proxy that forwards no client (every caller behind it would be one).
std::string shareClient(const Poco::Net::HTTPRequest& head, const Poco::Net::IPAddress& peer);
std::string shareClient(const Poco::Net::HTTPServerRequest& request);

} // namespace tvq
