/*
 * Bounds how long a slow client can hold a worker, on the way in and on the way out. Between
 * startRequest() and stopPacing(), receiveBytes() and sendBytes() charge time and bytes to a pace
 * for the request and one for the reply, and cut the connection off when it runs out. A sender
 * that waits long reports itself through the stall hooks. The rest gives handlers a request whose
 * body can be metered, and ways to step aside or abandon a reply.
 */
#include "service/PacedSocket.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/StreamSocket.h>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace tvq {

namespace {

using Clock = std::chrono::steady_clock;

// Never returns zero: 400 ns truncates to 0 µs and becomes 1, so a short remaining wait does not
// turn into a poll that returns at once.
Poco::Timespan timespanOf(Clock::duration d)
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
    return Poco::Timespan(us > 0 ? us : 1);
}

} // namespace

// Both paces begin afresh and an earlier cut is forgotten, so this must be called for each request
// before its bytes are read.
void PacedSocketImpl::startRequest(const TransferPace::Limits& request, const TransferPace::Limits& reply,
                                   StallHooks hooks)
{
    requestPace_ = TransferPace(request);
    replyPace_ = TransferPace(reply);
    hooks_ = std::move(hooks);
    cut_ = Cut::None;
    paced_ = true;
}

void PacedSocketImpl::stopPacing()
{
    paced_ = false;
    hooks_ = StallHooks{};
}

int PacedSocketImpl::receiveBytes(void* buffer, int length, int flags)
{
    if (!paced_)
        return StreamSocketImpl::receiveBytes(buffer, length, flags);
    // A cut is final for the request: later reads throw too, even if the caller swallowed the
    // first exception.
    if (cut_ != Cut::None)
        throw Poco::TimeoutException("the request was cut off");
    const auto wait = requestPace_.nextWait();
    const auto start = Clock::now();
    // A wait of zero or less means the allowance is used up, so the request is cut without
    // polling.
    const bool ready = wait > Clock::duration{} && poll(timespanOf(wait), SELECT_READ | SELECT_ERROR);
    if (!ready) {
        requestPace_.record(Clock::now() - start, 0);
        cut_ = Cut::RequestTooSlow;
        throw Poco::TimeoutException("the request came too slowly");
    }
    const int n = StreamSocketImpl::receiveBytes(buffer, length, flags); // readable: no wait
    requestPace_.record(Clock::now() - start, n > 0 ? std::size_t(n) : 0);
    return n;
}

// Sends everything or throws; it never returns a partial count. The kernel call does not block, so
// all waiting happens in the poll below, where it can be measured. MSG_NOSIGNAL turns a closed
// peer into an error instead of a SIGPIPE.
int PacedSocketImpl::sendBytes(const void* buffer, int length, int flags)
{
    if (!paced_)
        return StreamSocketImpl::sendBytes(buffer, length, flags);
    if (cut_ != Cut::None)
        throw Poco::TimeoutException("the reply was cut off"); // the handler stops writing
    const char* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    bool mayStall = bool(hooks_.begins);
    bool stalled = false;
    // Runs on every way out, exceptions included, so that a stall that began is ended exactly
    // once.
    const auto endStall = [&] {
        if (stalled && hooks_.ends)
            hooks_.ends();
        stalled = false;
    };
    while (done < std::size_t(length)) {
        const ssize_t n = ::send(sockfd(), bytes + done, std::size_t(length) - done, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            done += std::size_t(n);
            replyPace_.record({}, std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            endStall();
            throw Poco::Net::ConnectionResetException("the client went away");
        }
        // The client has not read what was sent: wait for it, within the reply's pace. The socket
        // becomes writable only once a good part of its buffer is free, which a slow but steady
        // reader takes long to free: progress is the client taking bytes out of the buffer.
        // After a short while the worker counts as stalled, so that others need not wait for it.
        auto lastProgress = Clock::now();
        int lastQueued = queuedBytes();
        bool writable = false;
        while (!writable) {
            const auto now = Clock::now();
            // Time left without progress: with a gap of 10 s and bytes last taken 4 s ago, 6 s
            // remain. The wait is the smallest of this, the reply's remaining allowance and the
            // check interval.
            const auto gapLeft = std::chrono::duration_cast<Clock::duration>(replyPace_.limits().gap) - (now - lastProgress);
            auto wait = std::min({replyPace_.left(), gapLeft, Clock::duration(kProgressCheck)});
            if (wait <= Clock::duration{}) {
                endStall();
                cut_ = Cut::ReplyNotRead;
                throw Poco::TimeoutException("the client does not read the reply");
            }
            if (mayStall && !stalled)
                wait = std::min<Clock::duration>(wait, kStallAfter);
            const auto start = Clock::now();
            try {
                writable = poll(timespanOf(wait), SELECT_WRITE | SELECT_ERROR);
            } catch (...) {
                endStall();
                throw;
            }
            replyPace_.record(Clock::now() - start, 0);
            const int queued = queuedBytes();
            // A shrinking queue proves that the client is reading, even while the socket is not
            // yet writable, and restarts the gap.
            if (queued < lastQueued)
                lastProgress = Clock::now();
            lastQueued = queued;
            if (!writable && mayStall && !stalled) {
                // The hook may decline; it is then not asked again during this call.
                stalled = hooks_.begins();
                mayStall = stalled; // no room: wait on as an ordinary worker
            }
        }
    }
    endStall();
    return length;
}

// Bytes still in the kernel's send queue. On failure it returns 0, so no progress is seen and the
// gap runs on until the socket is writable.
int PacedSocketImpl::queuedBytes()
{
    int queued = 0;
    if (::ioctl(sockfd(), SIOCOUTQ, &queued) != 0)
        return 0;
    return queued;
}

// One attempt without waiting; whatever does not fit into the socket buffer is lost.
void PacedSocketImpl::sendNow(const std::string& bytes)
{
    (void)::send(sockfd(), bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

std::istream& FrontRequest::stream()
{
    if (!getChunkedTransferEncoding() && !hasContentLength())
        return empty_;
    if (metered_)
        return *metered_;
    return HTTPServerRequestImpl::stream();
}

// Must be called before the body is read through stream(), since only later calls return the
// metered stream.
void FrontRequest::meterBody(MeteredBody::Meter meter)
{
    metered_ = std::make_unique<MeteredBody>(HTTPServerRequestImpl::stream(), std::move(meter));
}

// Steps aside for the lifetime of the object. paced_ is set only when stepAside() succeeded, so
// the destructor steps back only then; other sockets are left alone.
WaitingAside::WaitingAside(Poco::Net::HTTPServerRequest& request)
{
    try {
        if (auto* plain = dynamic_cast<Poco::Net::HTTPServerRequestImpl*>(&request))
            if (auto* paced = dynamic_cast<PacedSocketImpl*>(plain->socket().impl()); paced && paced->stepAside())
                paced_ = paced;
    } catch (...) {
    }
}

WaitingAside::~WaitingAside()
{
    if (paced_)
        paced_->stepBack();
}

void abandonReply(Poco::Net::HTTPServerRequest& request)
{
    try {
        auto* plain = dynamic_cast<Poco::Net::HTTPServerRequestImpl*>(&request);
        if (!plain)
            return;
        if (auto* paced = dynamic_cast<PacedSocketImpl*>(plain->socket().impl())) {
            paced->breakReply();
        } else {
            // A linger time of zero makes closing discard unsent data instead of delivering it in
            // the background.
            plain->socket().setLinger(true, 0);
            plain->socket().shutdown();
        }
    } catch (...) {
    }
}

} // namespace tvq
