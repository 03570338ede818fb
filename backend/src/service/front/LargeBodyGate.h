#pragma once
// Large request bodies share a budget of bytes in flight. A body is held in memory while it
// arrives and costs several times its size while it is parsed and checked: without a bound a
// handful of clients sending megabytes at once push the service's memory up by hundreds of
// megabytes. Each large body holds what it costs while it is handled (handlingBytes: the text,
// its parsed forms, the copies a handler takes and what a script engine builds of it), never
// more, so others fit beside it; a body that does not fit waits for room up to its own bound
// and is refused only when that wait runs out, never because of how many others wait. Small
// requests never pass this gate.

#include <Poco/Net/HTTPRequest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>

namespace tvq {

class WorkerPlace;

// A handler that reads a request body of any size whole (the REST API). Only such handlers'
// large bodies pass the gate, once the caller has been admitted: refusals, the login and the
// web application read at most a small bounded part and never hold bytes of the budget.
class ReadsLargeBodies {
public:
    virtual ~ReadsLargeBodies() = default;
};

// Thrown while a chunked body is read when the budget had no room for its next bytes within
// the wait bound (or the service stops); the REST dispatcher answers 503 with its text and
// Retry-After.
class BodyRoomRanOut : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LargeBodyGate {
public:
    // From this size on a body is large: the app's own requests (a node, a point, a rule) are a
    // few kilobytes; configuration imports and long scripts reach megabytes. A chunked body, of
    // unknown length, counts as large too; a request with neither length nor chunks has no body.
    static constexpr std::int64_t kLargeFrom = 1024 * 1024;
    // The largest body any handler takes (the configuration import). A declared length above it
    // is charged this much: its handler refuses it without reading it.
    static constexpr std::size_t kLargestBody = 64u * 1024 * 1024;
    // What a body costs while it is handled, in times its size: the text as read, the parsed
    // document beside it for a while, the member a route takes out of it (a script's code) and
    // what the script engine compiles of that. Measured on 7.5 MB Lua checks: about 4 (16 at
    // once peaked at 495 to 576 MB when each held only its own size).
    static constexpr std::size_t kHandlingCost = 4;
    // 128 MiB: the largest import always fits alone, and beside it another of its size or two
    // of the largest JSON bodies (8 MiB, 32 MiB each while handled). A body's cost is capped at
    // kLargestBody so that two of the largest imports still run side by side (they read their
    // document into a compact tree, not the generic one the JSON routes build).
    static constexpr std::size_t kBudgetBytes = 2 * kLargestBody;
    // A chunked body is charged in steps of this many bytes as they arrive (the first on entry).
    static constexpr std::size_t kChunkedStep = 1024 * 1024;
    // How long a body waits for room before it is refused: longer than a large check or import
    // takes, short enough that a client is not left hanging.
    static constexpr std::chrono::seconds kMaxWait{10};
    // A worker that waits for room gives its place back meanwhile, as a wait on a device does, so
    // /health, logins and small requests never queue behind large bodies; so many at most, which
    // bounds the standby threads the waits can start.
    static constexpr std::size_t kPlacesGiven = 32;

    struct Limits {
        std::size_t bytes = kBudgetBytes; // at least kLargestBody, so the largest body fits alone
        std::chrono::milliseconds maxWait = kMaxWait;
    };

    LargeBodyGate();
    explicit LargeBodyGate(Limits limits);

    // Whether the request's body is large (see kLargeFrom).
    static bool isLarge(const Poco::Net::HTTPRequest& request);
    // What a body of `bodyBytes` costs while it is handled: kHandlingCost times its size, at
    // most kLargestBody. What a whole body in memory holds while a handler works on it.
    static std::size_t handlingBytes(std::uint64_t bodyBytes);
    // What a large request holds when it enters: the handling cost of its declared length, or
    // of the first step of a chunked body.
    static std::size_t entryBytes(const Poco::Net::HTTPRequest& request);

    // Bytes of the budget held while a large body is worked on; an empty one (false) was refused.
    class Pass {
    public:
        Pass() = default;
        Pass(Pass&& other) noexcept;
        Pass& operator=(Pass&& other) noexcept;
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass() { release(); }
        explicit operator bool() const { return gate_ != nullptr; }
        std::size_t bytes() const { return bytes_; }

        // A chunked body has arrived up to `bodyBytes`: holds the handling cost of enough steps
        // for them (up to kLargestBody), waiting for room up to the bound; false and the reason
        // when it ran out.
        bool cover(std::uint64_t bodyBytes, std::string& refusal);

    private:
        friend class LargeBodyGate;
        void release();
        LargeBodyGate* gate_ = nullptr;
        std::size_t bytes_ = 0;
    };

    // Holds `bytes` of the budget, after waiting for room up to the wait bound; an empty pass and
    // the reason in `refusal` when the wait ran out or the gate is stopping.
    Pass enter(std::size_t bytes, std::string& refusal);
    // Ends every wait (refused); later entries are refused at once.
    void stop();

    std::size_t bytesHeld() const;
    std::size_t waiting() const;
    const Limits& limits() const { return limits_; }

private:
    // Waits until `more` bytes fit beside what is held, up to the bound; adds them.
    bool take(std::size_t more, std::string& refusal);
    void give(std::size_t bytes);
    // The calling worker's place, given back for a wait when fewer than kPlacesGiven are; null
    // when it keeps it. Both take `lock` (held on entry and return) off for the server's call.
    WorkerPlace* givePlace(std::unique_lock<std::mutex>& lock);
    void retakePlace(std::unique_lock<std::mutex>& lock, WorkerPlace& place);

    const Limits limits_;
    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::size_t held_ = 0;
    std::size_t waiting_ = 0;
    std::size_t placesGiven_ = 0;
    bool stopping_ = false;
};

} // namespace tvq
