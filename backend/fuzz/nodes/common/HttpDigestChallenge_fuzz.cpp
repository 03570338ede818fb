// A Digest challenge comes from the device: reading it and answering it must never crash.
#include "nodes/common/HttpDigest.h"

#include <Poco/Exception.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Tries the input first as a bare challenge, answered with fixed credentials, then as response
// headers to pick from. A Poco exception counts as a refusal in either half, so a rejected
// challenge still reaches the header test.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const tvq::nodes::DigestChallenge challenge = tvq::nodes::parseDigestChallenge(text);
        tvq::nodes::digestAuthorization(challenge, "admin", "pw", "GET", "/api/v1/system", "c0ffee", 1);
    } catch (const Poco::Exception&) {
    }
    Poco::Net::HTTPResponse response(Poco::Net::HTTPResponse::HTTP_UNAUTHORIZED);
    response.add("WWW-Authenticate", "Digest " + text);
    // Here the input supplies the scheme word too.
    response.add("WWW-Authenticate", text);
    try {
        tvq::nodes::pickDigestChallenge(response);
    } catch (const Poco::Exception&) {
    }
    return 0;
}
