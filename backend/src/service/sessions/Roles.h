#pragma once
// The role of an API request and the admin gate. A reverse proxy in front of the service may
// name the role and user in "X-Norvelcom-Role" / "X-Norvelcom-User"; those headers are honoured
// only from the configured trusted proxy addresses. Other requests get the standalone default:
// admin while "auth.standalone_admin" is set, no role otherwise. A proxied request that names
// no known role is not vouched for by its proxy: it is admitted like any remote client. Which
// role a request has is decided with the rest of who its caller is (Caller).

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

// The address (a mapped IPv4 address as IPv4) is one of them.
bool isTrustedProxy(const Poco::Net::IPAddress& address);

// "admin", "operator" or "viewer" in any case; Role::None for any other text.
Role roleNamed(const std::string& text);
// The role of a caller no trusted proxy names one for: admin while "auth.standalone_admin" is set.
Role standaloneRole();

// True for the admin role; otherwise the request has been answered 403 and the caller stops.
bool requireAdmin(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response);

}  // namespace tvq
