#pragma once
// Requests with a large body are read, parsed and checked a few at a time. Each costs several
// times its size while it is worked on and holds an HTTP worker all along: without a bound a
// handful of clients sending megabytes at once hold every worker and push the service's memory
// up by hundreds of megabytes, and small requests from everyone else wait behind them. Small
// requests never pass this gate.

#include "core/TurnGate.h"

#include <Poco/Net/HTTPRequest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tvq {

// A handler that reads a request body of any size whole (the REST API). Only such handlers'
// large bodies wait at the gate, once the caller has been admitted: refusals, the login and the
// web application read at most a small bounded part and never hold a turn.
class ReadsLargeBodies {
public:
    virtual ~ReadsLargeBodies() = default;
};

class LargeBodyGate {
public:
    // From this size on a body is large: the app's own requests (a node, a point, a rule) are a
    // few kilobytes; configuration imports and long scripts reach megabytes. A chunked body, of
    // unknown length, counts as large too; a request with neither length nor chunks has no body.
    // Below it, every worker reading a body at once holds at most a few megabytes each.
    static constexpr std::int64_t kLargeFrom = 1024 * 1024;
    // How long a large request waits for its turn before it is refused: longer than a large
    // check or import takes, short enough that a client is not left hanging.
    static constexpr std::chrono::seconds kMaxWait{10};

    struct Limits {
        // Large bodies worked on at once. Two: one import may run beside one large check, and
        // two of the largest bodies the API takes (8 MiB, about four times that while parsed and
        // checked) stay far below the service's memory bound.
        std::size_t atOnce = 2;
        // Large requests waiting for their turn, each on its worker; more are refused at once.
        std::size_t waiting = 2;
        std::chrono::milliseconds maxWait = kMaxWait;
    };
    // Large bodies take at most a quarter of the workers, working or waiting (at least one
    // works), so the others stay free for small requests.
    static Limits limitsFor(int workers);

    explicit LargeBodyGate(Limits limits);

    // Whether the request's body is large (see kLargeFrom).
    static bool isLarge(const Poco::Net::HTTPRequest& request);

    // Held while a large body is worked on; an empty one (false) was refused.
    using Pass = TurnGate::Pass;

    // Waits for a turn, up to the wait bound; an empty pass and the reason in `refusal` when
    // too many wait already, the wait ran out or the gate is stopping.
    Pass enter(std::string& refusal);
    // Ends every wait (refused); later entries are refused at once.
    void stop();

    std::size_t working() const;
    std::size_t waiting() const;

private:
    TurnGate gate_;
};

} // namespace tvq
