#include "service/sessions/PasswordAttempts.h"

#include "core/ServiceKey.h"
#include "service/sessions/AuthReplies.h"
#include "service/sessions/Caller.h"
#include "service/sessions/DeviceCookie.h"
#include "service/sessions/LoginThrottle.h"
#include "service/sessions/PasswordCheckPool.h"
#include "service/sessions/SessionAuth.h"

#include <Poco/DigestEngine.h>
#include <Poco/JSON/Object.h>

#include <atomic>
#include <sstream>

namespace tvq {

namespace {

std::string keyOf(const Poco::Net::HTTPServerRequest& request)
{
    try {
        return callerOf(request).lockOutKey();
    } catch (...) {
        return "?";
    }
}

void warnQuietly(Poco::Logger& logger, const std::string& text)
{
    try {
        logger.warning(text);
    } catch (...) {
    }
}

// One line when the checks start turning clients away, then quiet for a minute: a crowd of
// guessers must not fill the log either.
void logBusy(Poco::Logger& logger, const std::string& refusal)
{
    static std::atomic<long long> lastLogged{0};
    const long long now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    long long last = lastLogged.load();
    if (now - last < 60 || !lastLogged.compare_exchange_strong(last, now))
        return;
    warnQuietly(logger, "Password checks turn clients away: " + refusal);
}

void busyRefusal(PasswordAttempt& result)
{
    result.retryAfter = kBusyRetryAfterSeconds;
    result.busy = true;
}

// Wrong passwords of one device cookie, apart from those of addresses: a crowd guessing from the
// browser's network costs the cookie nothing, and only wrong passwords sent with the cookie
// count against it. Only cookies this service signed make records, so the records stay few.
LoginThrottle& deviceThrottle()
{
    static LoginThrottle devices;
    return devices;
}

// A browser with a valid device cookie: its check stands in the device holders' line, keyed on
// the device, one at a time, and neither its address's lock-out nor its hold after a busy
// refusal applies.
PasswordAttempt attemptAsDevice(const std::string& device, const std::string& password)
{
    PasswordAttempt result;
    LoginThrottle& devices = deviceThrottle();
    const std::string key = "device " + device;
    PasswordCheckPool::Turn turn =
        PasswordCheckPool::shared().enter({key, false, devices.rank(device), true, key}, result.refusal);
    if (!turn) {
        busyRefusal(result);
        return result;
    }
    result.ok = SessionAuth::verifyPassword(password);
    turn.end();
    if (result.ok)
        devices.succeeded(device);
    else
        devices.failed(device); // past kDeviceWrongPasswords the cookie counts for nothing
    return result;
}

// The browser a live session is: its logins run one at a time. Named by a MAC of the token, so
// the line holds no token.
std::string sessionBrowser(const Poco::Net::HTTPServerRequest& request)
{
    const std::string token = callerOf(request).liveSession();
    if (token.empty())
        return {};
    const ServiceKey::Bytes mac = ServiceKey::mac("login session", token);
    return "session " + Poco::DigestEngine::digestToHex(Poco::DigestEngine::Digest(mac.begin(), mac.end()));
}

} // namespace

PasswordAttempt attemptPassword(const Poco::Net::HTTPServerRequest& request, const std::string& password,
                                Poco::Logger& logger)
{
    // Loopback and a trusted proxy's admin stand first; a session's login is its browser's, and
    // is checked like anyone's.
    const bool privileged = callerOf(request).privileged();
    const std::string session = privileged ? std::string() : sessionBrowser(request);
    if (!privileged) {
        const std::string device = DeviceCookie::deviceOf(request);
        if (!device.empty() && deviceThrottle().rank(device) < kDeviceWrongPasswords)
            return attemptAsDevice(device, password);
    }
    PasswordAttempt result;
    const std::string key = keyOf(request);
    LoginThrottle& throttle = LoginThrottle::shared();
    result.retryAfter = throttle.retryAfter(key);
    if (result.retryAfter > 0)
        return result; // no hashing for a locked-out client either
    const int rank = privileged ? 0 : throttle.rank(key);
    // Only a client with wrong passwords behind it is held off: an office's browsers are not
    // turned away together because one of them was.
    if (rank > 0) {
        // Told to come back later and back already: refused again before anything runs.
        if (const int held = throttle.heldOff(key); held > 0) {
            PasswordCheckPool::shared().turnedGuesser(key);
            result.retryAfter = held;
            result.busy = true;
            result.refusal = "password checks are busy; try again shortly";
            return result;
        }
    }
    PasswordCheckPool::Turn turn =
        PasswordCheckPool::shared().enter({key, privileged, rank, false, session}, result.refusal);
    if (!turn) {
        busyRefusal(result);
        if (rank > 0)
            throttle.refusedBusy(key, std::chrono::seconds(kBusyRetryAfterSeconds));
        logBusy(logger, result.refusal);
        return result;
    }
    // A lock-out that began while this check waited holds for it too.
    result.retryAfter = throttle.retryAfter(key);
    if (result.retryAfter > 0)
        return result;
    result.ok = SessionAuth::verifyPassword(password);
    turn.end();
    if (result.ok) {
        throttle.succeeded(key);
        return result;
    }
    if (!privileged)
        PasswordCheckPool::shared().turnedGuesser(key);
    if (const int seconds = throttle.failed(key))
        warnQuietly(logger, "Login locked for " + key + " for " + std::to_string(seconds) +
                                " s after repeated wrong passwords");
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

void sendAttemptRefused(Poco::Net::HTTPServerResponse& response, const PasswordAttempt& attempt)
{
    if (!attempt.busy) {
        sendLockedOut(response, attempt.retryAfter);
        return;
    }
    std::string text = R"({"ok":false,"error":"password checks are busy"})";
    try {
        response.set("Retry-After", std::to_string(attempt.retryAfter));
        Poco::JSON::Object body;
        body.set("ok", false);
        body.set("error", attempt.refusal);
        std::ostringstream out;
        body.stringify(out);
        text = out.str();
    } catch (...) {
    }
    sendAuthJson(response, 503, text);
}

} // namespace tvq
