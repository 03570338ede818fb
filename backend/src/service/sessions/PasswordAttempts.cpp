#include "service/sessions/PasswordAttempts.h"

#include "service/sessions/AuthReplies.h"
#include "service/sessions/Caller.h"
#include "service/sessions/DeviceCookie.h"
#include "service/sessions/LoginThrottle.h"
#include "service/sessions/PasswordCheckPool.h"
#include "service/sessions/SessionAuth.h"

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
// the device, and neither its address's lock-out nor its hold after a busy refusal applies.
PasswordAttempt attemptAsDevice(const std::string& device, const std::string& password)
{
    PasswordAttempt result;
    LoginThrottle& devices = deviceThrottle();
    PasswordCheckPool::Caller caller{"device " + device, false, devices.rank(device), true};
    PasswordCheckPool::Turn turn = PasswordCheckPool::shared().enter(caller, result.refusal);
    // Asked again once the turn came: checks that waited side by side for one device must not
    // run past its count of wrong passwords.
    if (turn && devices.rank(device) >= kDeviceWrongPasswords) {
        turn.end();
        result.refusal = "password checks are busy; try again shortly";
    }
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

} // namespace

PasswordAttempt attemptPassword(const Poco::Net::HTTPServerRequest& request, const std::string& password,
                                Poco::Logger& logger)
{
    const bool privileged = SessionAuth::isAuthorized(request);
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
    if (!privileged) {
        // Told to come back later and back already: refused again before anything runs.
        if (const int held = throttle.heldOff(key); held > 0) {
            PasswordCheckPool::shared().turnedGuesser(key);
            result.retryAfter = held;
            result.busy = true;
            result.refusal = "password checks are busy; try again shortly";
            return result;
        }
    }
    bool twice = false;
    PasswordCheckPool::Turn turn = PasswordCheckPool::shared().enter(
        {key, privileged, privileged ? 0 : throttle.rank(key)}, result.refusal, &twice);
    if (!turn) {
        busyRefusal(result);
        if (twice)
            throttle.triedTwice(key);
        if (!privileged)
            throttle.refusedBusy(key, std::chrono::seconds(kBusyRetryAfterSeconds));
        logBusy(logger, result.refusal);
        return result;
    }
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
