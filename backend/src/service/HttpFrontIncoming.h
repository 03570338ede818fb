#pragma once
// One request as it arrives at the front, before any worker sees it: its head is scanned once
// as it grows, then its body is followed by its framing (a length, or chunks) and held in a
// RequestBytes until its last byte is in. What belongs to a next request is left to the caller.

#include "service/HttpFrontChunks.h"
#include "service/HttpFrontRequestBytes.h"
#include "service/RequestHead.h"

#include <Poco/Net/HTTPRequest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tvq {

class IncomingRequest {
public:
    enum class Event {
        More,         // waiting for more bytes
        HeadWhole,    // the head is in: call startBody before feeding on
        Whole,        // the request is whole
        TooLarge,     // the body carries more than the bound given: the rest is not read
        HeadTooLarge, // no end of the head within its bound
        Failed,       // the bytes could not be held (error())
        NoRoom,       // the spool budget has no room for the body (error()): nothing more is read
    };

    IncomingRequest(std::size_t maxHead, std::size_t inMemory, std::string spoolFolder);

    // Takes the next bytes the client sent; returns how many of them belong to this request.
    // Stops at every event but More.
    std::size_t feed(const char* bytes, std::size_t size, Event& event);

    // The head parsed by the HTTP library, or null when it cannot be parsed (the worker's session
    // answers that as it would). Valid after HeadWhole.
    const Poco::Net::HTTPRequest* head() const { return head_.get(); }
    // Before startBody: the body's bytes beyond those held in memory are charged to `charge`.
    void chargeSpool(SpoolBudget::Charge charge) { bytes_.chargeTo(std::move(charge)); }
    // Starts on the body after HeadWhole: a body that carries more than maxBody bytes ends the
    // reading with TooLarge (a declared length at once), and one the spool budget has no room
    // for with NoRoom (a declared length at once, before a byte of it is written). Returns the
    // event that follows (Whole for a request without a body, More while a body is to come).
    Event startBody(std::uint64_t maxBody);
    // Bytes a declared length says are still to come (0 for a chunked body).
    std::uint64_t declaredLeft() const { return bodyKind_ == BodyKind::Length ? length_ - bodyBytes_ : 0; }
    bool chunked() const { return bodyKind_ == BodyKind::Chunked; }
    bool inBody() const { return phase_ == Phase::Body; }

    // Bytes received for this request, framing included; bytes its body carries.
    std::size_t received() const { return bytes_.size(); }
    std::uint64_t carried() const { return chunked() ? chunks_.carried() : bodyBytes_; }
    const std::string& error() const { return error_; }

    // The bytes received, for the worker.
    RequestBytes takeBytes() { return std::move(bytes_); }

private:
    enum class Phase { Head, Body, Done };
    enum class BodyKind { None, Length, Chunked };

    bool hold(const char* bytes, std::size_t size);

    const std::size_t maxHead_;
    Phase phase_ = Phase::Head;
    BodyKind bodyKind_ = BodyKind::None;
    RequestBytes bytes_;
    RequestHead::Scan scan_;
    std::unique_ptr<Poco::Net::HTTPRequest> head_;
    ChunkedBodyScan chunks_;
    std::uint64_t length_ = 0;
    std::uint64_t bodyBytes_ = 0;
    std::uint64_t maxBody_ = 0;
    std::string error_;
};

} // namespace tvq
