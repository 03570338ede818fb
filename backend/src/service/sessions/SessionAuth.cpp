/*
 * Holds one password record, kept in a file, and the login sessions, kept only in memory, all
 * behind a single mutex. init must come first, since it sets the path without which no password
 * can be stored. A login checks the password and then creates a session; createSession itself
 * checks no password, so its caller must have done so. Later requests are matched by token in
 * sessionLive, which also marks the session as used. When a session ends its reason is remembered
 * for whyEnded, and the listener is called only after the mutex is released.
 */
#include "service/sessions/SessionAuth.h"

#include "service/sessions/Caller.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>
#include <Poco/Net/NameValueCollection.h>
#include <Poco/UUIDGenerator.h>

#include <openssl/evp.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

namespace tvq::SessionAuth {

namespace {

using Clock = std::chrono::steady_clock;

// The mutex guards every field here. perClient holds the number of entries each client has in
// sessions, with no entry at zero; code that removes sessions must keep both maps in step, by
// dropSession or by clearing both.
struct State {
    std::mutex mutex;
    std::string path;
    // Text of the form "pbkdf2$iterations$salt$hash"; empty means that no password is set.
    std::string record;
    struct Session {
        // Use does not move this time, so the lifetime runs from the login. The clock is steady:
        // setting the system time neither prolongs nor ends a session.
        Clock::time_point created;
        std::string client;
        Clock::time_point lastUsed;  // its last request, login or live-socket check
        std::size_t liveSockets = 0; // live sockets open under it: in use however long they are quiet
    };
    std::map<std::string, Session> sessions;  // token -> session
    std::map<std::string, std::size_t> perClient;
    // Why recent sessions ended, so a refused request can say it; the oldest is forgotten
    // first past kMaxEndedRemembered.
    std::map<std::string, const char*> endedWhy;
    // Holds the same tokens as endedWhy, each once, in the order they were first remembered.
    std::deque<std::string> endedOrder;
    SessionsEndedListener listener;
};

// Built once, on first use, even when several threads arrive together.
State& state() {
    static State s;
    return s;
}

Poco::Logger& log() {
    return Poco::Logger::get("SessionAuth");
}

// The bound is inclusive: a session whose age equals the lifetime has ended.
bool expired(Clock::time_point created, Clock::time_point now) {
    return now - created >= std::chrono::seconds(kSessionLifetimeSeconds);
}

// Caller holds the mutex.
void dropSession(State& st, std::map<std::string, State::Session>::iterator it) {
    // The count is lowered first, while the iterator still reaches the client's name; after the
    // erase it no longer points to anything.
    const auto owner = st.perClient.find(it->second.client);
    if (owner != st.perClient.end() && --owner->second == 0) st.perClient.erase(owner);
    st.sessions.erase(it);
}

// Whether `a` is to end before `b` when room is made: a session with no live socket open before
// one with, then the least recently used.
bool endsBefore(const State::Session& a, const State::Session& b) {
    // An open socket outweighs recent use: a session without one, used a second ago, ends before a
    // session with one last used an hour ago.
    if ((a.liveSockets == 0) != (b.liveSockets == 0)) return a.liveSockets == 0;
    return a.lastUsed < b.lastUsed;
}

// The session of `client` to end for room; caller holds the mutex.
std::map<std::string, State::Session>::iterator leastUsedOf(State& st, const std::string& client) {
    // Stays end() when the client has no session, so the result must be tested before use.
    auto chosen = st.sessions.end();
    for (auto it = st.sessions.begin(); it != st.sessions.end(); ++it)
        if (it->second.client == client && (chosen == st.sessions.end() || endsBefore(it->second, chosen->second)))
            chosen = it;
    return chosen;
}

// The session to end for room among those of the clients holding the most; caller holds the mutex.
std::map<std::string, State::Session>::iterator leastUsedOfBusiest(State& st) {
    auto chosen = st.sessions.end();
    std::size_t most = 0;
    for (auto it = st.sessions.begin(); it != st.sessions.end(); ++it) {
        const std::size_t count = st.perClient[it->second.client];
        // Each session's client counts at least 1, so the first session beats the starting 0 and
        // chosen is valid before endsBefore reads it. With clients holding 3, 3 and 1, the choice
        // falls among the six sessions of the first two.
        if (count > most || (count == most && endsBefore(it->second, chosen->second))) {
            most = count;
            chosen = it;
        }
    }
    return chosen;
}

constexpr std::size_t kMaxEndedRemembered = 4 * kMaxSessions;

// Caller holds the mutex.
void rememberEnded(State& st, const std::string& token, const char* why) {
    if (token.empty()) return;
    // A token remembered before gets the new reason but keeps its place in the queue. Queued
    // twice, its reason would be erased when the older entry is trimmed.
    if (st.endedWhy.emplace(token, why).second) {
        st.endedOrder.push_back(token);
    } else {
        st.endedWhy[token] = why;
    }
    while (st.endedOrder.size() > kMaxEndedRemembered) {
        st.endedWhy.erase(st.endedOrder.front());
        st.endedOrder.pop_front();
    }
}

// Writes the record (or removes the file for an empty one); caller holds the mutex.
bool persist(const std::string& path, const std::string& record) {
    // Without a path nothing can be stored, so even clearing the password fails.
    if (path.empty()) return false;
    namespace fs = std::filesystem;
    if (!record.empty()) {
        // The temporary file lies beside the real one, so the rename stays within one file system.
        const std::string tmp = path + ".tmp";
        try {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            if (!out.is_open()) {
                log().error("cannot open " + tmp);
                return false;
            }
            out << record;
            // Buffered output is pushed out before the stream is tested; otherwise a failed write
            // could pass the test and replace the good file.
            out.flush();
            if (!out) {
                log().error("write failed: " + tmp);
                return false;
            }
            out.close();
            // rename replaces the old file in one step, so a crash leaves old or new, never none
            fs::rename(tmp, path);
            return true;
        } catch (const Poco::Exception& e) {
            log().error("persisting password failed: " + e.displayText());
        } catch (const std::exception& e) {
            log().error(std::string("persisting password failed: ") + e.what());
        } catch (...) {
        }
        return false;
    }
    try {
        std::error_code ec;
        // A file that is already absent counts as removed, so clearing a password twice succeeds.
        if (fs::exists(path, ec)) fs::remove(path);
        return true;
    } catch (const std::exception& e) {
        log().warning(std::string("could not remove password file: ") + e.what());
    } catch (...) {
    }
    return false;
}

// Tells the listener, outside the lock: it closes sockets, which takes other locks.
void tellEnded(const std::string& token, const std::string& why) {
    // Works on a copy, so the listener may be replaced, or may call back into these functions,
    // while it runs. What it throws is dropped, because the sessions have ended already.
    SessionsEndedListener listener;
    {
        State& st = state();
        std::lock_guard<std::mutex> lock(st.mutex);
        listener = st.listener;
    }
    if (!listener) return;
    try {
        listener(token, why);
    } catch (...) {
    }
}

// Lets a file that ends in a newline or blanks still parse. Leading blanks stay and make the
// record malformed.
std::string rtrimRecord(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    return s;
}

}  // namespace

void init(const std::string& path) {
    State& st = state();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.path = path;
    // Emptied before the read, so a missing, unreadable or malformed file leaves no password set.
    // The path is kept in each of these cases, and a later setPassword can write a new file there.
    st.record.clear();
    try {
        std::ifstream in(path, std::ios::binary);
        if (in.is_open()) {
            std::stringstream buf;
            buf << in.rdbuf();
            const std::string content = rtrimRecord(buf.str());
            int it = 0;
            std::string salt, hash;
            // Parsed only to test the text: the fields are discarded and the whole record is kept,
            // to be parsed again at each check.
            if (parseStoredHash(content, it, salt, hash)) {
                st.record = content;
            } else if (!content.empty()) {
                log().warning("ui_password.dat is malformed -- ignoring it, remote login disabled");
            }
        }
    } catch (const std::exception& e) {
        log().warning(std::string("reading password file failed: ") + e.what());
    } catch (...) {
        log().warning("reading password file failed (unknown)");
    }
    if (!st.record.empty())
        log().information("Remote access: ENABLED (password set -- remote login required, loopback exempt)");
    else
        log().information("Remote access: DISABLED (no password set -- localhost only)");
}

bool passwordSet() {
    State& st = state();
    std::lock_guard<std::mutex> lock(st.mutex);
    return !st.record.empty();
}

void onSessionsEnded(SessionsEndedListener listener) {
    State& st = state();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.listener = std::move(listener);
}

namespace {

// Holds the mutex throughout and leaves telling the listener to setPassword, since tellEnded locks
// the same mutex, which is not recursive.
bool replacePassword(const std::string& password) {
    State& st = state();
    std::lock_guard<std::mutex> lock(st.mutex);
    if (st.path.empty()) return false;
    std::string record;
    if (!password.empty()) {
        // A fresh salt each time: setting the same password again still gives a new record and a
        // new passwordGeneration.
        const std::string salt = randomHex();
        if (salt.empty()) return false;
        try {
            record = "pbkdf2$" + std::to_string(kIterations) + "$" + salt + "$" +
                     hashPassword(password, salt, kIterations);
        } catch (const Poco::Exception& e) {
            log().error("password derivation failed: " + e.displayText());
            return false;
        }
    }
    // The file goes first. If it cannot be written, the old password and the sessions stay in
    // force, and memory does not run ahead of the disk.
    if (!persist(st.path, record)) return false;
    st.record = record;
    // Reasons are stored before the clear, which destroys the tokens they are filed under.
    for (const auto& session : st.sessions)
        rememberEnded(st, session.first, record.empty() ? kWhyPasswordCleared : kWhyPasswordChanged);
    st.sessions.clear();
    st.perClient.clear();
    if (record.empty())
        log().information("UI password cleared -- remote login disabled");
    else
        log().information("UI password set -- remote access now requires login");
    return true;
}

}  // namespace

bool setPassword(const std::string& password) {
    if (!replacePassword(password)) return false;
    // An empty token stands for all sessions at once; the other callers name a single one.
    tellEnded({}, password.empty() ? kWhyPasswordCleared : kWhyPasswordChanged);
    return true;
}

bool verifyPassword(const std::string& password) {
    std::string record;
    {
        State& st = state();
        std::lock_guard<std::mutex> lock(st.mutex);
        // Copied so that the slow derivation runs without the mutex and session lookups go on
        // meanwhile.
        record = st.record;
    }
    // With no password set every check fails, also one for an empty password.
    if (record.empty()) return false;
    int iterations = 0;
    std::string salt, hash;
    if (!parseStoredHash(record, iterations, salt, hash)) return false;
    try {
        const std::string candidate = hashPassword(password, salt, iterations);
        if (candidate.size() != hash.size()) return false;
        // Gathers the differences of all characters instead of stopping at the first, so the time
        // taken does not tell how much matched. 'a' against 'c' (0x61 ^ 0x63) leaves 2 in diff,
        // and equal characters after it cannot clear that.
        unsigned diff = 0;
        for (std::size_t i = 0; i < hash.size(); ++i)
            diff |= static_cast<unsigned char>(candidate[i]) ^ static_cast<unsigned char>(hash[i]);
        return diff == 0;
    } catch (const Poco::Exception& e) {
        log().warning("password check failed: " + e.displayText());
    } catch (...) {
    }
    return false;
}

std::string passwordGeneration() {
    std::string record;
    {
        State& st = state();
        std::lock_guard<std::mutex> lock(st.mutex);
        record = st.record;
    }
    int iterations = 0;
    std::string salt, hash;
    // The salt serves as the mark of the current password because replacePassword draws a new one
    // each time. An empty record does not parse, so no password gives an empty string.
    return parseStoredHash(record, iterations, salt, hash) ? salt : std::string();
}

bool isLoopback(const Poco::Net::HTTPServerRequest& request) {
    return callerOf(request).thisMachine;
}

bool isAuthorized(const Poco::Net::HTTPServerRequest& request) {
    return callerOf(request).admitted();
}

bool blockedWithoutPassword(const Poco::Net::HTTPServerRequest& request) {
    return callerOf(request).blockedWithoutPassword();
}

std::string sessionCookie(const Poco::Net::HTTPServerRequest& request) {
    try {
        Poco::Net::NameValueCollection cookies;
        request.getCookies(cookies);
        return cookies.get(kCookieName, "");
    } catch (...) {
        // Cookies that cannot be read count as none; the session functions take an empty token as
        // no session.
        return {};
    }
}

std::string admittingSession(const Poco::Net::HTTPServerRequest& request) {
    const Caller caller = callerOf(request);
    // Empty for a caller that needs no login, even if it sends a session cookie. Whether the
    // session is live is not checked here.
    return caller.needsLogin() ? caller.sessionCookie : std::string();
}

bool hasValidSession(const Poco::Net::HTTPServerRequest& request) {
    return sessionLive(sessionCookie(request));
}

// More than a lookup: success renews lastUsed, which puts off the session's turn to be ended for
// room, and an expired session is removed on the spot. No timer does this, so an expired one stays
// in the map until it is asked for or room is needed.
bool sessionLive(const std::string& token) {
    if (token.empty()) return false;
    State& st = state();
    std::lock_guard<std::mutex> lock(st.mutex);
    auto it = st.sessions.find(token);
    if (it == st.sessions.end()) return false;
    const auto now = Clock::now();
    if (expired(it->second.created, now)) {
        rememberEnded(st, token, kWhyExpired);
        dropSession(st, it);
        return false;
    }
    // Every admitted request asks this: its session is in use now.
    it->second.lastUsed = now;
    return true;
}

void liveSocketOpened(const std::string& token) {
    if (token.empty()) return;
    State& st = state();
    std::lock_guard<std::mutex> lock(st.mutex);
    // A token whose session has ended is ignored, so a late socket does not bring the session
    // back.
    if (auto it = st.sessions.find(token); it != st.sessions.end()) {
        ++it->second.liveSockets;
        it->second.lastUsed = Clock::now();
    }
}

void liveSocketClosed(const std::string& token) {
    if (token.empty()) return;
    State& st = state();
    std::lock_guard<std::mutex> lock(st.mutex);
    // The session may have ended while its socket was open. The test for zero keeps the unsigned
    // count from wrapping to a huge value, which would make the session look in use for good.
    if (auto it = st.sessions.find(token); it != st.sessions.end() && it->second.liveSockets > 0) {
        --it->second.liveSockets;
        it->second.lastUsed = Clock::now();
    }
}

std::string whyEnded(const std::string& token) {
    if (token.empty()) return {};
    State& st = state();
    std::lock_guard<std::mutex> lock(st.mutex);
    auto it = st.endedWhy.find(token);
    // Sessions do not outlive the process, so an unknown token is put down to a restart. One
    // trimmed from the memory, or still live, gets the same answer, so ask only after sessionLive
    // has refused the token.
    return it == st.endedWhy.end() ? std::string(kWhyRestarted) : std::string(it->second);
}

std::string createSession(const std::string& client) {
    const std::string token = randomHex() + randomHex();
    if (token.empty()) return token;
    // Collected under the mutex and told after it is released, because tellEnded locks it again.
    std::vector<std::pair<std::string, const char*>> ended;
    {
        State& st = state();
        std::lock_guard<std::mutex> lock(st.mutex);
        const auto now = Clock::now();
        // Full means either the total or this client's own share is used up. It is worked out
        // afresh on each call, as every drop changes the counts.
        const auto full = [&] {
            const auto own = st.perClient.find(client);
            return st.sessions.size() >= kMaxSessions || (own != st.perClient.end() && own->second >= kMaxSessionsPerClient);
        };
        if (full()) {
            // Expired sessions go first, so a live one is ended only if that did not make enough
            // room.
            for (auto it = st.sessions.begin(); it != st.sessions.end();) {
                if (!expired(it->second.created, now)) {
                    ++it;
                    continue;
                }
                ended.emplace_back(it->first, kWhyExpired);
                rememberEnded(st, it->first, kWhyExpired);
                // The iterator moves on before the erase, which invalidates only the erased entry.
                // The token was copied above because it dies with that entry.
                auto gone = it++;
                dropSession(st, gone);
            }
        }
        while (full()) {
            // The client's own least used past its share; otherwise the busiest client's. A
            // session its browser keeps using stays, however many logins come beside it.
            const auto own = st.perClient.find(client);
            const bool ownShare = own != st.perClient.end() && own->second >= kMaxSessionsPerClient;
            const auto chosen = ownShare ? leastUsedOf(st, client) : leastUsedOfBusiest(st);
            // end() must not reach the lines below, which read through the iterator.
            if (chosen == st.sessions.end()) break;
            ended.emplace_back(chosen->first, kWhyTooManyLogins);
            rememberEnded(st, chosen->first, kWhyTooManyLogins);
            dropSession(st, chosen);
        }
        st.sessions[token] = {now, client, now, 0};
        // Goes with the insert above under the same lock; dropSession takes this one off again.
        ++st.perClient[client];
    }
    for (const auto& [gone, why] : ended) tellEnded(gone, why);
    return token;
}

void destroySession(const std::string& token) {
    if (token.empty()) return;
    bool ended = false;
    {
        State& st = state();
        std::lock_guard<std::mutex> lock(st.mutex);
        const auto it = st.sessions.find(token);
        // Only a session that was still there is reported. A second logout tells nobody, and a
        // token that had expired keeps that reason.
        ended = it != st.sessions.end();
        if (ended) {
            dropSession(st, it);
            rememberEnded(st, token, kWhyLoggedOut);
        }
    }
    if (ended) tellEnded(token, kWhyLoggedOut);
}

// The outputs are written only on success. "pbkdf2$1000$ab$cd" gives 1000, "ab" and "cd"; a
// missing separator or an empty field is refused.
bool parseStoredHash(const std::string& record, int& iterations, std::string& salt,
                     std::string& hash) {
    static const std::string scheme = "pbkdf2$";
    if (record.size() < scheme.size() || record.compare(0, scheme.size(), scheme) != 0) return false;
    const std::string rest = record.substr(scheme.size());
    const auto p1 = rest.find('$');
    if (p1 == std::string::npos) return false;
    const auto p2 = rest.find('$', p1 + 1);
    if (p2 == std::string::npos) return false;
    const std::string iterField = rest.substr(0, p1);
    std::string saltField = rest.substr(p1 + 1, p2 - p1 - 1);
    std::string hashField = rest.substr(p2 + 1);
    const auto nl = hashField.find('\n');
    if (nl != std::string::npos) hashField.erase(nl);
    if (iterField.empty() || saltField.empty() || hashField.empty()) return false;

    // strtol sets errno on overflow but does not reset it, so an ERANGE left by an earlier call
    // would reject a good number.
    errno = 0;
    const char* begin = iterField.c_str();
    char* end = nullptr;
    const long value = std::strtol(begin, &end, 10);
    // long can be wider than int, so the range is tested before the cast below.
    if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    if (value <= 0) return false;
    iterations = static_cast<int>(value);
    salt = std::move(saltField);
    hash = std::move(hashField);
    return true;
}

// Gives 32 derived bytes as 64 lowercase hex characters. The salt goes in as its text, not decoded
// from hex; changing that, or the case of the digits, would make stored records stop matching.
std::string hashPassword(const std::string& password, const std::string& salt, int iterations) {
    unsigned char key[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), sizeof key,
                          key) != 1)
        throw Poco::RuntimeException("PBKDF2 derivation failed");
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    for (unsigned char b : key) {
        // High half first: the byte 0xa7 becomes "a7".
        out += digits[b >> 4];
        out += digits[b & 0x0f];
    }
    return out;
}

// A random UUID without its four dashes, so 36 characters become 32. A failure is logged and gives
// an empty string, which replacePassword takes as a reason to stop.
std::string randomHex() {
    try {
        std::string s = Poco::UUIDGenerator::defaultGenerator().createRandom().toString();
        std::string out;
        out.reserve(32);
        for (char c : s)
            if (c != '-') out += c;
        return out;
    } catch (const Poco::Exception& e) {
        log().error("random generation failed: " + e.displayText());
        return {};
    }
}

}  // namespace tvq::SessionAuth
