#pragma once
// The UI password checked for a request under the shared login throttle: the login route
// and the password change of a remote session both go through here.

#include <Poco/Logger.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <string>

namespace tvq {

struct PasswordAttempt {
    bool ok = false;
    int retryAfter = 0; // > 0: the address is locked out and the password was not checked
};

// Checks the password unless the client's address is locked out. A wrong password counts
// against the address (its lock-out is logged once, when it starts); a right one clears it.
PasswordAttempt attemptPassword(const Poco::Net::HTTPServerRequest& request, const std::string& password,
                                Poco::Logger& logger);

// 429 with "Retry-After" and {"ok":false,"error":"too many failed attempts"}. Never throws.
void sendLockedOut(Poco::Net::HTTPServerResponse& response, int retryAfter);

} // namespace tvq
