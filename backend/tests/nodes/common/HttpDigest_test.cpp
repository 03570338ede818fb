/*
 * Turns Digest challenges into Authorization headers and checks them against fixed answers and a
 * separate Python process. A challenge is parsed from its parameter text, or picked from the
 * WWW-Authenticate headers of a response, and then passed to digestAuthorization with the
 * credentials, method, path and client nonce. The fixed answers need a fixed client nonce; the
 * Python check works with a fresh one, as it gets the finished header along with the inputs.
 * Challenges that cannot be answered must throw instead of giving a header.
 */
#include "nodes/common/HttpDigest.h"
#include "support/PythonPeer.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>
#include <Poco/JSON/Object.h>
#include <gtest/gtest.h>

#include <sstream>

using namespace tvq::nodes;

namespace {

const char* kRfcParams = "realm=\"http-auth@example.org\", qop=\"auth, auth-int\", "
                         "nonce=\"7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v\", "
                         "opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\"";

// Cuts out the hex digest between the quotes; 10 is the length of response=" with its opening
// quote. The header must contain that field.
std::string responseOf(const std::string& header) {
    const auto at = header.find("response=\"");
    return header.substr(at + 10, header.find('"', at + 10) - at - 10);
}

} // namespace

// The worked examples of the RFC itself.
TEST(HttpDigest, RfcExamples) {
    // The digest covers the client nonce, so the expected values hold for this one only.
    const std::string cnonce = "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ";
    DigestChallenge md5 = parseDigestChallenge(std::string(kRfcParams) + ", algorithm=MD5");
    DigestChallenge sha = parseDigestChallenge(std::string(kRfcParams) + ", algorithm=SHA-256");
    EXPECT_EQ(responseOf(digestAuthorization(md5, "Mufasa", "Circle of Life", "GET", "/dir/index.html", cnonce)),
              "8ca523f5e9506fed4657c9700eebdbec");
    // The whole header is compared here, so the order of the fields and the unquoted algorithm,
    // qop and nc are fixed too. No count is passed, which gives nc=00000001.
    const std::string header = digestAuthorization(sha, "Mufasa", "Circle of Life", "GET", "/dir/index.html", cnonce);
    EXPECT_EQ(header, "Digest username=\"Mufasa\", realm=\"http-auth@example.org\", "
                      "nonce=\"7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v\", uri=\"/dir/index.html\", "
                      "algorithm=SHA-256, "
                      "response=\"753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1\", "
                      "opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\", qop=auth, nc=00000001, "
                      "cnonce=\"f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ\"");
}

// Every algorithm, with and without qop and userhash, checked by Python's hashlib.
TEST(HttpDigest, AnswersMatchPythonsComputation) {
    tvq::test::PythonPeer checker("digest_auth.py", {});
    struct Case {
        const char* algorithm;
        bool qop;
        bool userhash;
    };
    const Case cases[] = {
        {"MD5", true, false},         {"MD5-sess", true, false},    {"SHA-256", true, false},
        {"SHA-256-sess", true, false}, {"SHA-512-256", true, false}, {"SHA-512-256-sess", true, false},
        {"SHA-512", true, false},     {"SHA-256", false, false},    {"SHA-256", true, true},
        {"md5", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.algorithm);
        // The realm carries escaped quotes: the parser has to remove the backslashes, and the
        // digest is computed over the realm without them.
        std::string params = "realm=\"Brightsign \\\"lab\\\"\", nonce=\"n0nce-42\", algorithm=" + std::string(c.algorithm);
        // auth comes second in the list, so taking the first entry blindly would choose auth-int,
        // which is refused below when it stands alone.
        if (c.qop) params += ", qop=\"auth-int,auth\"";
        if (c.userhash) params += ", userhash=true";
        const DigestChallenge challenge = parseDigestChallenge(params);
        EXPECT_EQ(challenge.realm, "Brightsign \"lab\"");
        const std::string header =
            digestAuthorization(challenge, "admin", "pä55:word", "PUT", "/api/v1/registry/a/b/", makeDigestCnonce(), 7);
        // The password goes into the digest only and must not show up in the header.
        EXPECT_EQ(header.find("pä55"), std::string::npos);
        // The request count belongs to qop: without qop the header has no nc field, with it the 7
        // is padded to eight digits.
        EXPECT_EQ(header.find("nc=") != std::string::npos, c.qop);
        if (c.qop) {
            EXPECT_NE(header.find("nc=00000007"), std::string::npos);
        }
        Poco::JSON::Object check;
        check.set("authorization", header);
        check.set("method", "PUT");
        check.set("user", "admin");
        check.set("password", "pä55:word");
        check.set("realm", challenge.realm);
        check.set("nonce", "n0nce-42");
        check.set("algorithm", std::string(c.algorithm));
        std::ostringstream line;
        check.stringify(line);
        // The exchange with the checker is one line of JSON out and one line back, so the object
        // must be written without line breaks. An answer other than ok fails the case and prints
        // the header.
        checker.writeLine(line.str());
        EXPECT_EQ(checker.readLine(), "ok") << header;
    }
}

TEST(HttpDigest, UnusableChallengesAreRefused) {
    // The last entry starts with a known algorithm name: a match on the prefix is not enough. The
    // one before it offers auth-int without auth.
    const char* bad[] = {
        "nonce=\"n\"",                          // no realm
        "realm=\"r\"",                          // no nonce
        "realm=\"r\", nonce=\"n\", algorithm=SHA-1",
        "realm=\"r\", nonce=\"n\", qop=\"auth-int\"",
        "realm=\"r\", nonce=\"n\", algorithm=SHA-256-sess-x",
    };
    for (const char* params : bad) EXPECT_THROW(parseDigestChallenge(params), Poco::Exception) << params;
}

TEST(HttpDigest, PicksTheFirstUsableDigestChallenge) {
    Poco::Net::HTTPResponse response(Poco::Net::HTTPResponse::HTTP_UNAUTHORIZED);
    response.add("WWW-Authenticate", "Basic realm=\"r\"");
    response.add("WWW-Authenticate", "Digest realm=\"r\", nonce=\"a\", algorithm=SHA3-256");
    response.add("WWW-Authenticate", "Digest realm=\"r\", nonce=\"b\", algorithm=SHA-512-256, qop=\"auth\"");
    response.add("WWW-Authenticate", "Digest realm=\"r\", nonce=\"c\", algorithm=MD5");
    // Basic and the unsupported SHA3-256 are passed over, so nonce b wins; the MD5 challenge after
    // it would be usable too but comes later.
    const DigestChallenge challenge = pickDigestChallenge(response);
    EXPECT_EQ(challenge.nonce, "b");
    EXPECT_EQ(challenge.algorithm, "SHA-512-256");
    EXPECT_TRUE(challenge.hasQop);

    Poco::Net::HTTPResponse none(Poco::Net::HTTPResponse::HTTP_UNAUTHORIZED);
    none.add("WWW-Authenticate", "Basic realm=\"r\"");
    // With no Digest challenge at all, the caller gets an exception rather than an empty
    // challenge.
    EXPECT_THROW(pickDigestChallenge(none), Poco::Net::NotAuthenticatedException);
}

TEST(HttpDigest, ClientNoncesDiffer) {
    const std::string a = makeDigestCnonce(), b = makeDigestCnonce();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
}
