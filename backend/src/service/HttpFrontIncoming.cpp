#include "service/HttpFrontIncoming.h"

#include <Poco/Exception.h>
#include <Poco/MemoryStream.h>

#include <algorithm>

namespace tvq {

IncomingRequest::IncomingRequest(std::size_t maxHead, std::size_t inMemory, std::string spoolFolder)
    : maxHead_(maxHead), bytes_(std::max(inMemory, maxHead), std::move(spoolFolder))
{
}

bool IncomingRequest::hold(const char* bytes, std::size_t size)
{
    return bytes_.append(bytes, size, error_);
}

std::size_t IncomingRequest::feed(const char* bytes, std::size_t size, Event& event)
{
    event = Event::More;
    if (phase_ == Phase::Head) {
        // The head stays in memory: the bound of what is held in memory is at least the head's.
        const std::size_t had = bytes_.size();
        const std::size_t take = std::min(size, maxHead_ - std::min(maxHead_, had));
        if (!hold(bytes, take)) {
            event = Event::Failed;
            return take;
        }
        const std::size_t end = scan_.end(bytes_.inMemory());
        if (end == RequestHead::Scan::npos) {
            if (bytes_.size() >= maxHead_)
                event = Event::HeadTooLarge;
            return take;
        }
        bytes_.keepFirst(end); // the rest is the body's, or a next request's
        try {
            auto head = std::make_unique<Poco::Net::HTTPRequest>();
            Poco::MemoryInputStream in(bytes_.inMemory().data(), end);
            head->read(in);
            head_ = std::move(head);
        } catch (const Poco::Exception&) {
            head_.reset(); // the worker's session answers it
        }
        phase_ = Phase::Body;
        event = Event::HeadWhole;
        return end - had;
    }
    if (phase_ != Phase::Body || bodyKind_ == BodyKind::None)
        return 0;
    std::size_t used = 0;
    if (bodyKind_ == BodyKind::Length) {
        used = std::size_t(std::min<std::uint64_t>(size, length_ - bodyBytes_));
        bodyBytes_ += used;
    } else {
        used = chunks_.feed(bytes, size);
    }
    if (!hold(bytes, used)) {
        phase_ = Phase::Done;
        event = bytes_.outOfRoom() ? Event::NoRoom : Event::Failed;
        return used;
    }
    if (bodyKind_ == BodyKind::Chunked && chunks_.carried() > maxBody_) {
        phase_ = Phase::Done;
        event = Event::TooLarge;
    } else if (bodyKind_ == BodyKind::Length ? bodyBytes_ == length_ : chunks_.state() != ChunkedBodyScan::State::More) {
        // A malformed chunk ends the body where the library's reader stops too: it answers it.
        phase_ = Phase::Done;
        event = Event::Whole;
    }
    return used;
}

IncomingRequest::Event IncomingRequest::startBody(std::uint64_t maxBody)
{
    maxBody_ = maxBody;
    if (head_) {
        try {
            if (head_->getChunkedTransferEncoding()) {
                bodyKind_ = BodyKind::Chunked;
                return Event::More;
            }
            if (head_->hasContentLength() && head_->getContentLength64() > 0) {
                length_ = std::uint64_t(head_->getContentLength64());
                if (length_ > maxBody) {
                    phase_ = Phase::Done;
                    bodyKind_ = BodyKind::Length;
                    return Event::TooLarge;
                }
                bodyKind_ = BodyKind::Length;
                if (!bytes_.expect(bytes_.size() + length_, error_)) {
                    phase_ = Phase::Done;
                    return Event::NoRoom;
                }
                return Event::More;
            }
        } catch (const Poco::Exception&) {
            // A length that is no number: the worker's session answers it.
        }
    }
    // Without a length and without chunks a request has no body (HTTP/1.1).
    phase_ = Phase::Done;
    return Event::Whole;
}

} // namespace tvq
