/*
 * Moves one request through the phases Head, Body and Done. feed gives bytes to the framing, whose
 * body data comes back through sink_ to hold. Between HeadWhole and the next feed the caller picks
 * startBody or leaveBody, since maxBody_ is 0 until then. takeBytes comes last and gives the
 * result away.
 */
#include "service/front/HttpFrontIncoming.h"

#include <algorithm>
#include <sstream>

namespace tvq {

// sink_ captures this, so the object must stay at the address it was built at.
IncomingRequest::IncomingRequest(std::size_t maxHead, std::size_t inMemory, std::string spoolFolder)
    : memoryCap_(maxHead + inMemory), framing_(maxHead), sink_([this](std::string_view data) { return hold(data); }),
      bytes_(inMemory, std::move(spoolFolder))
{
}

bool IncomingRequest::hold(std::string_view data)
{
    // One byte past the bound is held: the worker sees a length past it and refuses it by that.
    const std::size_t take = std::size_t(std::min<std::uint64_t>(data.size(), maxBody_ + 1 - held_));
    if (!bytes_.append(data.data(), take, error_))
        return false;
    held_ += take;
    if (held_ > maxBody_) {
        tooLarge_ = true;
        return false;
    }
    return true;
}

std::size_t IncomingRequest::feed(const char* bytes, std::size_t size, Event& event)
{
    event = Event::More;
    if (phase_ == Phase::Done)
        return 0;
    const std::size_t used = framing_.feed(bytes, size, sink_);
    switch (framing_.state()) {
    case RequestFraming::State::Head:
        break;
    case RequestFraming::State::Refused:
        phase_ = Phase::Done;
        // hold's own reasons come first; only when none is set did the bytes break the framing's
        // rules.
        event = tooLarge_           ? Event::TooLarge
                : bytes_.outOfRoom() ? Event::NoRoom
                : !error_.empty()    ? Event::Failed
                                     : Event::Refused;
        break;
    case RequestFraming::State::Body:
    case RequestFraming::State::Done:
        // A request without a body is reported as HeadWhole too; startBody or leaveBody then
        // answers Whole.
        if (phase_ == Phase::Head) {
            phase_ = Phase::Body;
            headIn_ = true;
            event = Event::HeadWhole;
        } else if (framing_.state() == RequestFraming::State::Done) {
            phase_ = Phase::Done;
            event = Event::Whole;
        }
        break;
    }
    return used;
}

IncomingRequest::Event IncomingRequest::startBody(std::uint64_t maxBody, std::uint64_t maxFraming,
                                                  std::uint64_t framingShare)
{
    maxBody_ = maxBody;
    framing_.limitFraming(maxFraming, framingShare);
    if (framing_.state() == RequestFraming::State::Done) {
        phase_ = Phase::Done;
        return Event::Whole;
    }
    if (!chunked() && framing_.declaredLength() > maxBody) {
        phase_ = Phase::Done;
        return Event::TooLarge;
    }
    // A chunked body has no length to reserve by, so lack of room shows only as its data is
    // appended.
    if (!chunked() && !bytes_.expect(framing_.declaredLength(), error_)) {
        phase_ = Phase::Done;
        return Event::NoRoom;
    }
    return Event::More;
}

IncomingRequest::Event IncomingRequest::leaveBody()
{
    // For a chunked body takeBytes then writes length 1 (the larger of 0 held and 0 + 1) with no
    // data behind it.
    maxBody_ = 0;
    phase_ = Phase::Done;
    if (framing_.state() == RequestFraming::State::Done)
        return Event::Whole;
    tooLarge_ = true;
    return Event::TooLarge;
}

RequestBytes IncomingRequest::takeBytes()
{
    // A copy, so head() stays unchanged for HttpFront::complete, which reads it afterwards.
    Poco::Net::HTTPRequest head = framing_.head();
    if (chunked()) // a body past its bound: a length past it, as if its first byte past were held
        head.setContentLength64(Poco::Int64(tooLarge_ ? std::max<std::uint64_t>(held_, maxBody_ + 1) : held_));
    else if (framing_.hasLength())
        head.setContentLength64(Poco::Int64(framing_.declaredLength()));
    std::ostringstream text;
    head.write(text);
    bytes_.setHead(text.str());
    return std::move(bytes_);
}

} // namespace tvq
