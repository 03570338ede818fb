#pragma once
// One request as it arrives at the front, before any worker sees it: framed once, by strict rules
// (RequestFraming), as it comes; the data its body carries is held in a RequestBytes until its last
// byte is in. The worker then reads the head as the framing parsed it, written again by the HTTP
// library with the body's length, and the data: never the client's framing, so the two can never
// disagree on where the request ends. What belongs to a next request is left to the caller.

#include "service/front/HttpFrontFraming.h"
#include "service/front/HttpFrontRequestBytes.h"

#include <Poco/Net/HTTPRequest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tvq {

class IncomingRequest {
public:
    enum class Event {
        More,      // waiting for more bytes
        HeadWhole, // the head is in: call startBody before feeding on
        Whole,     // the request is whole
        TooLarge,  // the body carries more than the bound given: the rest is not read
        Refused,   // the request breaks the rules or its bounds: refusalStatus() and error()
        Failed,    // the bytes could not be held (error())
        NoRoom,    // the spool budget has no room for the body (error()): nothing more is read
    };

    IncomingRequest(std::size_t maxHead, std::size_t inMemory, std::string spoolFolder);

    // Takes the next bytes the client sent; returns how many of them belong to this request.
    // Stops at every event but More.
    std::size_t feed(const char* bytes, std::size_t size, Event& event);

    // The head as parsed, without its framing fields. Valid after HeadWhole, else null.
    const Poco::Net::HTTPRequest* head() const { return headIn_ ? &framing_.head() : nullptr; }
    // Before startBody: the body's bytes beyond those held in memory are charged to `charge`.
    void chargeSpool(SpoolBudget::Charge charge) { bytes_.chargeTo(std::move(charge)); }
    // Starts on the body after HeadWhole: a body that carries more than maxBody bytes ends the
    // reading with TooLarge (a declared length at once), and one the spool budget has no room for
    // with NoRoom (a declared length at once, before a byte of it is written); chunk framing past
    // maxFraming bytes and 1/framingShare of the data (0: no share) is refused. Returns the event
    // that follows (Whole for a request without a body, More while a body is to come).
    Event startBody(std::uint64_t maxBody, std::uint64_t maxFraming, std::uint64_t framingShare);
    // Starts on the body after HeadWhole when none of it is to be read (its request is refused
    // from the head): TooLarge at once, whether it declares a length or is chunked (the reading
    // ends at the head's end, not at the body's first byte), Whole for a request without a body.
    Event leaveBody();
    // Bytes a declared length says are still to come (0 for a chunked body).
    std::uint64_t declaredLeft() const
    {
        return chunked() ? 0 : framing_.declaredLength() - std::min(framing_.declaredLength(), framing_.carried());
    }
    bool chunked() const { return framing_.chunked(); }
    bool inBody() const { return phase_ == Phase::Body; }

    // Bytes of this request held in memory: what came of its head, and of its body as much as
    // is not spooled (an upper bound).
    std::size_t bytesInMemory() const { return std::min(received(), memoryCap_); }
    // Bytes received for this request, framing included; bytes its body carries.
    std::size_t received() const { return std::size_t(framing_.received()); }
    std::uint64_t carried() const { return framing_.carried(); }
    int refusalStatus() const { return framing_.refusalStatus(); }
    const std::string& error() const { return error_.empty() ? framing_.refusal() : error_; }

    // The request for the worker: the head with the length of what it carries, and its data.
    RequestBytes takeBytes();

private:
    enum class Phase { Head, Body, Done };

    // Holds a piece of the body's data; false to stop (past the bound, or not held).
    bool hold(std::string_view data);

    Phase phase_ = Phase::Head;
    bool headIn_ = false;
    const std::size_t memoryCap_;
    RequestFraming framing_;
    RequestFraming::BodySink sink_;
    RequestBytes bytes_;
    std::uint64_t maxBody_ = 0;
    std::uint64_t held_ = 0;
    bool tooLarge_ = false;
    std::string error_;
};

} // namespace tvq
