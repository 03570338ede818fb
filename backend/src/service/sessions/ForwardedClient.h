#pragma once
// The client a trusted proxy forwards: the last "X-Forwarded-For" entry (the one the proxy
// itself appended), or, when the request carries no "X-Forwarded-For", the last "for=" of
// "Forwarded". Behind a proxy every client shares the proxy's address, so this is what tells them
// apart. Those headers are believed from trusted proxies only (Caller): anyone else could name
// any client it likes.

#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/IPAddress.h>

#include <optional>
#include <string>

namespace tvq {

// The client address a proxy forwards, or none when it forwards none or one that is no address
// ("unknown", an obfuscated name, a malformed entry). Reads the headers whoever sent them: the
// caller decides whether to believe them.
std::optional<Poco::Net::IPAddress> forwardedClient(const Poco::Net::HTTPRequest& head);

} // namespace tvq
