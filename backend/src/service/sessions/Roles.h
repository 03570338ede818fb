#pragma once
// The role of an API request and the admin gate. A reverse proxy in front of the service may
// name the role and user in "X-Norvelcom-Role" / "X-Norvelcom-User"; those headers are honoured
// only from the configured trusted proxy addresses. Other requests get the standalone default:
// admin while "auth.standalone_admin" is set, no role otherwise. A proxied request that names
// no known role is not vouched for by its proxy: it is admitted like any remote client (see
// SessionAuth).

#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/IPAddress.h>

#include <string>
#include <vector>

namespace tvq {

enum class Role : int { None = 0, Viewer = 1, Operator = 2, Admin = 3 };

// "none", "viewer", "operator", "admin".
const char* roleName(Role role);

void setStandaloneAdmin(bool flag);

// Addresses whose role headers are believed; empty (the default) believes nobody.
void setTrustedProxies(const std::vector<Poco::Net::IPAddress>& proxies);
// Parses a comma- or blank-separated address list; throws Poco::InvalidArgumentException for a
// text that is not an IP address.
std::vector<Poco::Net::IPAddress> parseProxyList(const std::string& text);

bool isTrustedProxy(const Poco::Net::IPAddress& address);
// The request's socket peer is a trusted proxy.
bool fromTrustedProxy(const Poco::Net::HTTPServerRequest& request);
// From a trusted proxy and naming "admin", "operator" or "viewer" (any case): the one test of
// whether a proxy vouches for its caller, for the front (before any handler runs) and the
// handlers alike. An empty or unknown role vouches for nobody.
bool proxyNamesKnownRole(const Poco::Net::HTTPRequest& head, const Poco::Net::IPAddress& peer);
bool proxyNamesKnownRole(const Poco::Net::HTTPServerRequest& request);

Role requestRole(const Poco::Net::HTTPServerRequest& request);
// The same from a request head and its socket peer, before any handler runs.
Role headRole(const Poco::Net::HTTPRequest& head, const Poco::Net::IPAddress& peer);
std::string requestUser(const Poco::Net::HTTPServerRequest& request);

// True for the admin role; otherwise the request has been answered 403 and the caller stops.
bool requireAdmin(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response);

}  // namespace tvq
