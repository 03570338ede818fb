#pragma once
#include <Poco/Net/HTTPResponse.h>

#include <cstdint>
#include <string>

namespace tvq::nodes {

// HTTP Digest access authentication as RFC 7616 gives it: MD5, SHA-256, SHA-512-256 and
// SHA-512 with their "-sess" forms, qop "auth" (or no qop, the RFC 2069 form), userhash.
// POCO's own digest credentials know MD5 only.
struct DigestChallenge {
    std::string realm;
    std::string nonce;
    std::string opaque;    // empty when the server sent none
    std::string algorithm; // as sent, "MD5" when absent
    bool hasQop = false;   // the server offered qop (and "auth" is among its values)
    bool userhash = false;
};

// Reads one challenge's parameters (the text behind "Digest "). Throws a Poco exception
// when realm or nonce is missing, the algorithm is unknown or qop offers no "auth".
DigestChallenge parseDigestChallenge(const std::string& params);

// The first "Digest" challenge of the reply's WWW-Authenticate headers that can be answered.
// Throws a Poco exception when there is none (the last reason given).
DigestChallenge pickDigestChallenge(const Poco::Net::HTTPResponse& response);

// The "Authorization" header value for one request. `cnonce` is the client nonce and `nc`
// the nonce count (written as eight hex digits).
std::string digestAuthorization(const DigestChallenge& challenge, const std::string& user, const std::string& password,
                                const std::string& method, const std::string& uri, const std::string& cnonce,
                                uint32_t nc = 1);

// A fresh random client nonce (32 hex digits).
std::string makeDigestCnonce();

} // namespace tvq::nodes
