#include "service/sessions/PasswordAttempts.h"

#include "service/sessions/AuthReplies.h"
#include "service/sessions/LoginThrottle.h"
#include "service/sessions/SessionAuth.h"

namespace tvq {

PasswordAttempt attemptPassword(const Poco::Net::HTTPServerRequest& request, const std::string& password,
                                Poco::Logger& logger)
{
    PasswordAttempt result;
    Poco::Net::IPAddress address;
    try {
        address = request.clientAddress().host();
    } catch (...) {
    }
    LoginThrottle& throttle = LoginThrottle::shared();
    result.retryAfter = throttle.retryAfter(address);
    if (result.retryAfter > 0)
        return result; // no hashing for a locked-out address either
    result.ok = SessionAuth::verifyPassword(password);
    if (result.ok) {
        throttle.succeeded(address);
        return result;
    }
    if (const int seconds = throttle.failed(address)) {
        try {
            logger.warning("Login locked for " + address.toString() + " for " + std::to_string(seconds) +
                           " s after repeated wrong passwords");
        } catch (...) {
        }
    }
    return result;
}

void sendLockedOut(Poco::Net::HTTPServerResponse& response, int retryAfter)
{
    try {
        response.set("Retry-After", std::to_string(retryAfter));
    } catch (...) {
    }
    sendAuthJson(response, 429, R"({"ok":false,"error":"too many failed attempts"})");
}

} // namespace tvq
