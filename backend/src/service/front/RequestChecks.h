#pragma once
// Defences of the HTTP front against web pages that a local browser has open: a foreign page
// must not change state through the browser (Origin), and a foreign name that resolves to this
// machine must not be treated as this machine (Host, DNS rebinding).

#include <Poco/Net/HTTPServerRequest.h>

#include <string>

namespace tvq {

// POST, PUT, PATCH or DELETE.
bool isStateChangingMethod(const std::string& method);

// The request asks for a WebSocket upgrade.
bool isWebSocketUpgrade(const Poco::Net::HTTPServerRequest& request);

// No Origin header, one of the two development origins, or the request's own host.
bool originAllowed(const Poco::Net::HTTPRequest& request);

// The host part of a Host header value, lower-cased, without port and brackets.
std::string hostOnly(const std::string& hostHeader);

// No Host header, or a Host naming a loopback name or address or one of this machine's own
// names or addresses.
bool hostIsLocal(const Poco::Net::HTTPServerRequest& request);

}  // namespace tvq
