#pragma once
#include "nodes/common/ExchangeDeadline.h"

#include <Poco/Logger.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvq::nodes {

// One plain HTTP/1.1 request on a connection of its own, as the HTTP rule targets send it.
struct HttpExchange {
    struct Answer {
        int32_t status = 0;
        std::string body;    // at most `readLimit` bytes
        bool cut = false;    // the reply was longer than `readLimit`; the rest was not read
        std::string server;  // the "Server" header, empty when absent
        std::string sentPath; // the request path as sent
    };

    std::string tag; // "HTTP-REST" or "REST-JSON": first word of every log line
    std::string host;
    uint16_t port = 0;
    std::string bearerToken; // "Authorization: Bearer ..." when not empty; never logged
    bool acceptJson = false; // adds "Accept: application/json"
    // The methods whose requests carry the body, and its content type; others send none.
    std::vector<std::string> bodyMethods{"POST", "PUT"};
    std::string bodyContentType = "application/json";
    // HTTPS, with the server's chain checked against the system's CAs and its name against
    // the host; never falls back to plain HTTP.
    bool tls = false;
    // With a password, one 401 carrying a usable Digest challenge is answered on a new
    // connection; a second 401 is the answer. The password is never logged.
    std::string digestUser{};
    std::string digestPassword{};

    static constexpr std::size_t kReadLimit = 2 * 1024 * 1024;
    std::size_t readLimit = kReadLimit; // reply bytes kept; the rest is not read
    // Each wait for the device (the connect, the reply) takes at most this; connecting, sending
    // and reading the whole reply (headers included) together take at most the sum of those
    // waits, twice that when a Digest answer needs a second connection. So a device slow at
    // every step gets through, and one that answers byte by byte holds the caller no longer.
    std::chrono::milliseconds budget = ExchangeDeadline::kDefaultBudget;
    // The waits of one connection: the connect and the reply.
    static constexpr int kWaitsPerConnection = 2;
    // When set, the exchange ends by this deadline instead of `budget`: the exchanges made for
    // one request share it.
    std::optional<ExchangeDeadline> sharedDeadline{};

    // True when an answer arrived, whatever its status; a reply cut at `readLimit` counts and
    // logs the warning "<tag> <method> <subject>: reply larger than N bytes, the rest is not
    // read". A method, host, token, user or content type holding a control byte (a line break
    // would inject a header) is refused before connecting. A refused path, a failed exchange or the deadline logs a warning ("<tag>
    // <method> <subject>: reason", the subject being the request path unless `logSubject`
    // names another) and gives false.
    bool perform(const std::string& method, const std::string& requestPath, const std::string& body,
                 Poco::Logger& logger, Answer& answer, const std::string* logSubject = nullptr) const;

    // The connect check of the HTTP kinds counts any HTTP status (100 to 599) as reachable.
    static bool isReachableStatus(int32_t status) { return status >= 100 && status <= 599; }
    // Logs "<tag> reachable: host:port (status N)"; never throws.
    void logReachable(int32_t status, Poco::Logger& logger) const;
};

} // namespace tvq::nodes
