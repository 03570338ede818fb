#pragma once
#include "nodes/common/ExchangeDeadline.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tvq::nodes {

// One answer of a Hue bridge: the HTTP status and the whole body, or -1 and the failure
// text when no answer arrived in time (or it was larger than kHueReplyLimit).
struct HueReply {
    int status = -1;
    std::string body;
};

constexpr std::size_t kHueReplyLimit = 4 * 1024 * 1024;
// Each wait for the bridge (the connect, the answer) takes at most 3 s; one request, connecting,
// sending and the whole answer, takes at most the sum of its two waits, and the two requests of
// a tree share twice as much: a slow bridge gets through, a trickling one cannot hold the caller.
constexpr ExchangeWaits kHueRequestBudget{std::chrono::seconds(3), 2};
constexpr ExchangeWaits kHueTreeBudget{kHueRequestBudget.each, 2 * kHueRequestBudget.count};

// One plain HTTP/1.1 request on a client of its own, ended by `deadline`. Never throws.
HueReply hueRequest(const std::string& host, uint16_t port, const std::string& method, const std::string& path,
                    const std::string& body, const ExchangeDeadline& deadline = ExchangeDeadline(kHueRequestBudget));

// The token goes into request paths as it stands, so it may hold only [A-Za-z0-9_-]{1,64}
// (what bridges issue as user names).
bool isValidHueToken(const std::string& token);

// A light-state body from one JSON value: {"<attribute>": value}, with "on": true first when
// `withOn` is set. False with `error` when the value holds a control byte or is not exactly
// one JSON value.
bool buildStateBody(const std::string& attribute, bool withOn, const std::string& value, std::string& body,
                    std::string& error);

// Whether a write answer of the bridge (a JSON array of {"success": ...} and {"error": ...})
// confirms the change: at least one success and no error. Otherwise `error` tells why (the
// bridge's first error description when it gave one).
bool bridgeConfirmed(const std::string& answer, std::string& error);

} // namespace tvq::nodes
