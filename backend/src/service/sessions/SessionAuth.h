#pragma once
// Who may use the API and the WebSocket from the network. Loopback clients are always
// admitted; remote ones only while a UI password is set and with a live session cookie that
// "/api/login" hands out. The password lives as a PBKDF2-HMAC-SHA256 record in one text file;
// sessions live in memory and end with the process. Process-wide state, any thread.

#include <Poco/Net/HTTPServerRequest.h>

#include <functional>
#include <string>

namespace tvq::SessionAuth {

constexpr const char* kCookieName = "tvq_session";
constexpr int kIterations = 200000;
constexpr int kSessionLifetimeSeconds = 604800;  // seven days, as the cookie
// Sessions in all and per client: past its share a client's login ends that client's least
// recently used session; in a full set it ends the least recently used session of the client
// holding the most, so no number of logins from one client ends another's session, nor one its
// browser keeps using. A session with a live socket open is in use however quiet it is: it ends
// for room only after every session of that client without one.
constexpr std::size_t kMaxSessions = 1000;
constexpr std::size_t kMaxSessionsPerClient = 64;

// Remembers the password file and loads it. A missing, empty or malformed file means no password.
void init(const std::string& path);

bool passwordSet();

// Sets (non-empty) or clears (empty) the password. The file is replaced atomically first; only
// when that succeeded does the password in memory change and every session end. False when
// the file could not be written or removed (nothing changed then).
bool setPassword(const std::string& password);

bool verifyPassword(const std::string& password);

// What changes with every password set and nothing else, kept with the password across a
// restart: the stored record's salt; "" while no password is set. What a login proved (a device
// cookie) is bound to it.
std::string passwordGeneration();

// The client is this machine (Caller::thisMachine): a loopback peer, 127.0.0.1 mapped into IPv6
// too, that is not a trusted proxy relaying someone else's request.
bool isLoopback(const Poco::Net::HTTPServerRequest& request);
// Loopback, a trusted proxy naming a known role (it logged the user in), or a password is
// set and the request carries a live session cookie.
bool isAuthorized(const Poco::Net::HTTPServerRequest& request);
// Neither loopback nor vouched for by a proxy, and no password set: remote access is closed.
bool blockedWithoutPassword(const Poco::Net::HTTPServerRequest& request);
bool hasValidSession(const Poco::Net::HTTPServerRequest& request);
// The token names a live, unexpired session; a live one counts as used now.
bool sessionLive(const std::string& token);
// A live socket of the session opened or closed: while one is open the session is in use.
void liveSocketOpened(const std::string& token);
void liveSocketClosed(const std::string& token);
std::string sessionCookie(const Poco::Net::HTTPServerRequest& request);
// The session a request is let in by: its cookie's token when it needs a login at all (neither
// loopback nor vouched for by a proxy), else "".
std::string admittingSession(const Poco::Net::HTTPServerRequest& request);

// A new live token (64 hex characters) of `client` (Caller::lockOutKey), or "" when none could be made.
std::string createSession(const std::string& client = "");
// Ends the session (a logout); the listener hears of it with the reason "logged out".
void destroySession(const std::string& token);

// Told whenever sessions end, so that what they opened (live sockets) ends with them: the token
// of one session (logged out, or the least used ended for room), or "" for every session
// (the password set or cleared), and why in a few words. Called after the sessions are gone,
// outside the lock, on the thread that ended them; it must not block. One listener; null removes it.
using SessionsEndedListener = std::function<void(const std::string& token, const std::string& why)>;
void onSessionsEnded(SessionsEndedListener listener);
constexpr const char* kWhyLoggedOut = "logged out";
constexpr const char* kWhyPasswordChanged = "password changed";
constexpr const char* kWhyPasswordCleared = "password cleared";
constexpr const char* kWhyTooManyLogins = "signed out because too many sessions were opened from this address";
constexpr const char* kWhyExpired = "expired";
// A token this run never handed out: most likely one of a run before (sessions end with the process).
constexpr const char* kWhyRestarted = "the service restarted";

// Why the session of this token is not live: one of the kWhy texts, the one its end was told
// with (kWhyRestarted for a token this run does not know); "" for no token. Only meaningful
// for a token that sessionLive refuses.
std::string whyEnded(const std::string& token);

// Splits "pbkdf2$<iterations>$<salt>$<hash>"; false for a malformed record.
bool parseStoredHash(const std::string& record, int& iterations, std::string& salt,
                     std::string& hash);
// 64 lower-case hex characters of PBKDF2-HMAC-SHA256 over the salt text's own bytes.
std::string hashPassword(const std::string& password, const std::string& salt, int iterations);
// A random UUID's text without dashes (32 characters), or "" on failure.
std::string randomHex();

}  // namespace tvq::SessionAuth
