#include "service/sessions/PasswordAttempts.h"

#include "core/ServiceKey.h"
#include "service/sessions/AuthReplies.h"
#include "service/sessions/Caller.h"
#include "service/sessions/DeviceCookie.h"
#include "service/sessions/DeviceRenewals.h"
#include "service/sessions/LoginThrottle.h"
#include "service/sessions/PasswordCheckPool.h"
#include "service/sessions/SessionAuth.h"

#include <Poco/DigestEngine.h>
#include <Poco/JSON/Object.h>

#include <atomic>
#include <sstream>

namespace tvq {

namespace {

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

// Wrong passwords of one device cookie, apart from those of addresses: a crowd guessing from the
// browser's network costs the cookie nothing, and only wrong passwords sent with the cookie
// count against it. Only cookies this service signed make records, so the records stay few. A
// device whose standing its wrong passwords took does not stand again because a full table
// forgot it: its cookies are spent then.
LoginThrottle& deviceThrottle()
{
    static LoginThrottle& devices = [] () -> LoginThrottle& {
        static LoginThrottle throttle;
        throttle.onForgotten([](const std::string& device, int failures) {
            if (failures >= kDeviceWrongPasswords)
                DeviceRenewals::shared().spend(device);
        });
        return throttle;
    }();
    return devices;
}

// One browser (a device, a session) told to wait for its other login: held off apart from its
// client, so that the other browsers of an office are not.
LoginThrottle& browserHolds()
{
    static LoginThrottle holds;
    return holds;
}

// Who the login's tries count against: the client's throttle and key (or the device's).
struct Counted {
    LoginThrottle& throttle;
    std::string key;
};

// Asks the line for a place. A refusal tells the caller when to come back and holds it off until
// then: a try before that (past a burst's grace) ranks it, or its client, behind.
PasswordCheckPool::Turn enterLine(const PasswordCheckPool::Caller& caller, const Counted& counted,
                                  PasswordAttempt& result, Poco::Logger& logger)
{
    LoginThrottle& holds = browserHolds();
    if (!caller.browser.empty() && holds.early(caller.browser))
        counted.throttle.countEarly(counted.key); // back before its Retry-After
    PasswordCheckPool::Refused why = PasswordCheckPool::Refused::None;
    PasswordCheckPool::Turn turn = PasswordCheckPool::shared().enter(caller, result.refusal, &why);
    if (turn)
        return turn;
    result.busy = true;
    result.retryAfter = kBusyRetryAfterSeconds;
    const auto hold = std::chrono::seconds(kBusyRetryAfterSeconds);
    if (why == PasswordCheckPool::Refused::OneAtATime) {
        result.retryAfter = holds.refusedBusy(caller.browser, hold);
    } else if (why == PasswordCheckPool::Refused::Busy && !caller.privileged) {
        result.retryAfter = counted.throttle.refusedBusy(counted.key, hold);
        logBusy(logger, result.refusal);
    }
    return turn;
}

// A browser with a valid device cookie: its check stands in the device holders' line, keyed on
// the device, one at a time, and neither its address's lock-out nor its hold after a busy
// refusal applies.
PasswordAttempt attemptAsDevice(const std::string& device, const std::string& password, Poco::Logger& logger)
{
    PasswordAttempt result;
    LoginThrottle& devices = deviceThrottle();
    const std::string key = "device " + device;
    devices.heldOff(device); // counts a try back before its Retry-After
    PasswordCheckPool::Caller caller{key, false, 0, true, key, [device] { return deviceThrottle().lineRank(device); }};
    PasswordCheckPool::Turn turn = enterLine(caller, {devices, device}, result, logger);
    if (!turn)
        return result;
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
    const std::string device = privileged ? std::string() : DeviceCookie::deviceOf(request);
    if (!device.empty() && deviceThrottle().failures(device) < kDeviceWrongPasswords)
        return attemptAsDevice(device, password, logger);
    PasswordAttempt result;
    const std::string key = lockOutKeyOf(request);
    LoginThrottle& throttle = LoginThrottle::shared();
    result.retryAfter = throttle.retryAfter(key);
    if (result.retryAfter > 0)
        return result; // no hashing for a locked-out client either
    const int wrong = privileged ? 0 : throttle.failures(key);
    if (!privileged) {
        // Back before its Retry-After: ranks behind; a guesser is refused again before anything runs.
        const int held = throttle.heldOff(key);
        if (held > 0 && wrong > 0) {
            PasswordCheckPool::shared().turnedGuesser(key);
            result.retryAfter = held;
            result.busy = true;
            result.refusal = "password checks are busy; try again shortly";
            return result;
        }
    }
    PasswordCheckPool::Caller caller{key, privileged, wrong, false, session};
    if (!privileged)
        caller.rankNow = [key] { return LoginThrottle::shared().lineRank(key); };
    PasswordCheckPool::Turn turn = enterLine(caller, {throttle, key}, result, logger);
    if (!turn)
        return result;
    // A lock-out that began while this check waited holds for it too.
    result.retryAfter = throttle.retryAfter(key);
    if (result.retryAfter > 0) {
        return result;
    }
    result.ok = SessionAuth::verifyPassword(password);
    turn.end();
    if (result.ok) {
        throttle.succeeded(key);
        if (!device.empty())
            deviceThrottle().succeeded(device); // the right password clears the device's wrong ones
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
