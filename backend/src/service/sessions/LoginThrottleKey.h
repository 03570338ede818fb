#pragma once
// Whom a password check counts against. A direct caller is its socket's address. Behind a
// trusted proxy every client shares the proxy's address, so the key is the client address the
// proxy forwards: the last "X-Forwarded-For" entry (the one the proxy itself appended), or, when
// the request carries no "X-Forwarded-For", the last "for=" of "Forwarded". Those headers are
// read from trusted proxies only: anyone else could name any key it likes.

#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/IPAddress.h>

#include <optional>
#include <string>

namespace tvq {

// The client address a proxy forwards, or none when it forwards none or one that is no address
// ("unknown", an obfuscated name, a malformed entry). Reads the headers whoever sent them: the
// caller decides whether to believe them.
std::optional<Poco::Net::IPAddress> forwardedClient(const Poco::Net::HTTPRequest& head);

// The throttle's key: the peer's network (clientNetwork: the IPv4 address, the IPv6 /64) for a
// caller that is no trusted proxy; "client <network> via <proxy>" for a client a trusted proxy forwards; "proxy <address>" for
// a trusted proxy that names no client (all such clients share it).
std::string loginThrottleKey(const Poco::Net::HTTPRequest& head, const Poco::Net::IPAddress& peer);

} // namespace tvq
