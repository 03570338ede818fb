#pragma once
// The UI password checked for a request under the shared login throttle and the shared places
// for password checks: the login route and the password change of a remote session both go
// through here. A client refused by either has run no hash.

#include <Poco/Logger.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <string>

namespace tvq {

struct PasswordAttempt {
    bool ok = false;
    int retryAfter = 0; // > 0: the password was not checked: the client is locked out, or busy
    bool busy = false;  // the checks were busy (or the service stopping), not a lock-out
    std::string refusal;
};

// How long a client refused because the checks were busy, or a browser refused because its other
// login is being checked, is told to wait, and held off.
constexpr int kBusyRetryAfterSeconds = 1;
// Wrong passwords sent with one device cookie before it stands as a stranger's browser again
// (until a quiet quarter of an hour forgets them, or a right password clears them).
constexpr int kDeviceWrongPasswords = 5;

// Checks the password unless the client is locked out or no place for the check came within a
// bounded wait. A wrong password counts against the client (its lock-out is logged once, when it
// starts); a right one clears it, and the wrong ones of the device cookie it brought. A refusal
// (busy, or one login at a time for the browser) holds the client, or the browser, off for the
// "Retry-After" it tells; a try before that ranks the client behind in the line. The client is its throttle key (Caller::lockOutKey), or, for a
// browser with a valid device cookie (DeviceCookie.h), its device: its wrong passwords count
// against the cookie alone, and its check has places of its own. A caller with a live session is
// no privileged one here: its check is its browser's, one at a time, in its client's share.
PasswordAttempt attemptPassword(const Poco::Net::HTTPServerRequest& request, const std::string& password,
                                Poco::Logger& logger);

// 429 with "Retry-After" and {"ok":false,"error":"too many failed attempts"}. Never throws.
void sendLockedOut(Poco::Net::HTTPServerResponse& response, int retryAfter);

// The answer to an attempt that was not checked: the lock-out's 429, or 503 with "Retry-After"
// and the busy reason. Never throws.
void sendAttemptRefused(Poco::Net::HTTPServerResponse& response, const PasswordAttempt& attempt);

} // namespace tvq
