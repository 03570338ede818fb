#pragma once
// Defences of the HTTP front against web pages that a local browser has open: a foreign page
// must not change state through the browser (Origin), and a foreign name that resolves to this
// machine must not be treated as this machine (Host, DNS rebinding).

#include <Poco/Net/HTTPServerRequest.h>

#include <string>
#include <string_view>

namespace tvq {

// A method this service answers: GET, HEAD, POST, PUT, PATCH, DELETE or OPTIONS. Methods are
// case-sensitive (RFC 9110 9.1): "get" is not GET but a method it does not know.
bool implementedMethod(std::string_view method);

// POST, PUT, PATCH or DELETE.
bool isStateChangingMethod(const std::string& method);

// The request asks for a WebSocket upgrade.
bool isWebSocketUpgrade(const Poco::Net::HTTPServerRequest& request);

// No Origin header, one of the two development origins, or the request's own host.
bool originAllowed(const Poco::Net::HTTPRequest& request);

// A Host field's value is a host and an optional port (RFC 9110 7.2: uri-host [ ":" port ]): a
// name of the URI's characters, an IPv4 address, or an IPv6 address in brackets.
bool validHostField(std::string_view value);

// The host part of a Host header value, lower-cased, without port and brackets.
std::string hostOnly(const std::string& hostHeader);

// No Host header, or a Host naming a loopback name or address or one of this machine's own
// names or addresses.
bool hostIsLocal(const Poco::Net::HTTPServerRequest& request);

}  // namespace tvq
