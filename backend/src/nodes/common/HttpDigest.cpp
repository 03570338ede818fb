/*
 * Answers an HTTP Digest challenge: it picks a usable one from a reply, checks its parameters and
 * computes the header value that proves knowledge of the password. Parsing refuses algorithms and
 * qop values that the hashing step can't handle, so a parsed challenge can go straight to the
 * header builder. The functions share no state; the caller supplies the client nonce and the
 * count.
 */
#include "nodes/common/HttpDigest.h"

#include <Poco/Crypto/DigestEngine.h>
#include <Poco/Exception.h>
#include <Poco/Net/HTTPAuthenticationParams.h>
#include <Poco/Net/NetException.h>
#include <Poco/RandomStream.h>
#include <Poco/String.h>

#include <cstdio>

namespace tvq::nodes {

namespace {

// OpenSSL's digest name for an algorithm token (the "-sess" suffix removed), empty when unknown.
std::string engineName(const std::string& algorithm) {
    std::string base = Poco::toUpper(algorithm);
    // "MD5-sess" becomes "MD5-SESS" and then "MD5", so both forms share one engine; whether the
    // session step applies is decided separately by isSess().
    if (base.size() > 5 && base.compare(base.size() - 5, 5, "-SESS") == 0) base.resize(base.size() - 5);
    if (base == "MD5") return "MD5";
    if (base == "SHA-256") return "SHA256";
    if (base == "SHA-512-256") return "SHA512-256";
    if (base == "SHA-512") return "SHA512";
    return {};
}

bool isSess(const std::string& algorithm) {
    return algorithm.size() > 5 && Poco::icompare(algorithm.substr(algorithm.size() - 5), "-sess") == 0;
}

std::string hashHex(const std::string& engine, const std::string& text) {
    Poco::Crypto::DigestEngine digest(engine);
    digest.update(text);
    return Poco::DigestEngine::digestToHex(digest.digest());
}

// A quoted-string of the header: backslash and double quote escaped.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Compares whole list items, not substrings: "auth-int, auth" matches at its second item, while
// "auth-int" alone doesn't. An empty list is looked at once and gives false.
bool qopOffersAuth(const std::string& qop) {
    std::size_t start = 0;
    while (start <= qop.size()) {
        std::size_t comma = qop.find(',', start);
        if (comma == std::string::npos) comma = qop.size();
        if (Poco::icompare(Poco::trim(qop.substr(start, comma - start)), "auth") == 0) return true;
        start = comma + 1;
    }
    return false;
}

} // namespace

DigestChallenge parseDigestChallenge(const std::string& params) {
    Poco::Net::HTTPAuthenticationParams parsed;
    parsed.fromAuthInfo(params);
    DigestChallenge challenge;
    challenge.realm = parsed.get("realm", "");
    challenge.nonce = parsed.get("nonce", "");
    challenge.opaque = parsed.get("opaque", "");
    challenge.algorithm = parsed.get("algorithm", "MD5");
    // The realm may be empty but has to be present; the nonce must hold text.
    if (!parsed.has("realm") || challenge.nonce.empty())
        throw Poco::Net::NotAuthenticatedException("Digest challenge without realm or nonce");
    if (engineName(challenge.algorithm).empty())
        throw Poco::Net::NotAuthenticatedException("Digest algorithm not supported", challenge.algorithm);
    if (parsed.has("qop")) {
        if (!qopOffersAuth(parsed.get("qop")))
            throw Poco::Net::NotAuthenticatedException("Digest qop not supported", parsed.get("qop"));
        challenge.hasQop = true;
    }
    challenge.userhash = Poco::icompare(parsed.get("userhash", "false"), "true") == 0;
    return challenge;
}

// Tries the headers in their order and returns the first challenge that parses. One that fails
// only leaves its reason behind, so an unsupported algorithm in the first header doesn't hide a
// usable second one.
DigestChallenge pickDigestChallenge(const Poco::Net::HTTPResponse& response) {
    std::string reason = "no Digest challenge";
    for (auto it = response.find("WWW-Authenticate"); it != response.end(); ++it) {
        // find() gives the first header of this name; those that share it follow directly, so
        // another name ends the search.
        if (Poco::icompare(it->first, "WWW-Authenticate") != 0) break;
        const std::string& value = it->second;
        const std::size_t blank = value.find(' ');
        // A header with the bare scheme and no blank has no parameters to read and is skipped too.
        if (Poco::icompare(value.substr(0, blank), "Digest") != 0 || blank == std::string::npos) continue;
        try {
            return parseDigestChallenge(value.substr(blank + 1));
        } catch (const Poco::Exception& e) {
            reason = e.displayText();
        }
    }
    throw Poco::Net::NotAuthenticatedException(reason);
}

std::string digestAuthorization(const DigestChallenge& challenge, const std::string& user, const std::string& password,
                                const std::string& method, const std::string& uri, const std::string& cnonce,
                                uint32_t nc) {
    const std::string engine = engineName(challenge.algorithm);
    if (engine.empty()) throw Poco::Net::NotAuthenticatedException("Digest algorithm not supported", challenge.algorithm);
    // Eight digits and the terminating null: a count of 1 becomes "00000001".
    char ncText[9];
    std::snprintf(ncText, sizeof(ncText), "%08x", nc);

    std::string ha1 = hashHex(engine, user + ":" + challenge.realm + ":" + password);
    // The session form hashes the first result again with both nonces, so the cnonce matters here
    // even without qop.
    if (isSess(challenge.algorithm)) ha1 = hashHex(engine, ha1 + ":" + challenge.nonce + ":" + cnonce);
    // Method and uri must be exactly those of the request line, or the server computes a different
    // hash.
    const std::string ha2 = hashHex(engine, method + ":" + uri);
    const std::string response = challenge.hasQop
        ? hashHex(engine, ha1 + ":" + challenge.nonce + ":" + ncText + ":" + cnonce + ":auth:" + ha2)
        : hashHex(engine, ha1 + ":" + challenge.nonce + ":" + ha2);

    // Only the username field carries the hashed name; ha1 above is still built from the plain
    // one.
    const std::string name = challenge.userhash ? hashHex(engine, user + ":" + challenge.realm) : user;
    std::string header = "Digest username=" + quoted(name) + ", realm=" + quoted(challenge.realm) +
                         ", nonce=" + quoted(challenge.nonce) + ", uri=" + quoted(uri) +
                         ", algorithm=" + challenge.algorithm + ", response=" + quoted(response);
    if (!challenge.opaque.empty()) header += ", opaque=" + quoted(challenge.opaque);
    // The count and cnonce sent here must be the ones hashed into the response, as the server
    // repeats the calculation with them.
    if (challenge.hasQop) header += ", qop=auth, nc=" + std::string(ncText) + ", cnonce=" + quoted(cnonce);
    if (challenge.userhash) header += ", userhash=true";
    return header;
}

std::string makeDigestCnonce() {
    Poco::RandomInputStream random;
    unsigned char bytes[16];
    random.read(reinterpret_cast<char*>(bytes), sizeof(bytes));
    static const char* hex = "0123456789abcdef";
    std::string out;
    // Each byte gives two digits, high half first, so 16 bytes become 32 characters: 0x3F is
    // written "3f".
    for (unsigned char b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

} // namespace tvq::nodes
