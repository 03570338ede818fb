#include "service/front/PacedSocket.h"

#include "core/LastingBytes.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/StreamSocket.h>

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace tvq {

namespace {

Poco::Timespan timespanOf(std::chrono::steady_clock::duration d)
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
    return Poco::Timespan(us > 0 ? us : 1);
}

} // namespace

void PacedSocketImpl::startRequest(const TransferPace::Limits& request, const TransferPace::Limits& reply,
                                   StallHooks hooks)
{
    requestPace_ = TransferPace(request);
    replyPace_ = TransferPace(reply);
    hooks_ = std::move(hooks);
    cut_ = Cut::None;
    paced_ = true;
    shutdownDeferred_ = false;
}

void PacedSocketImpl::stopPacing()
{
    paced_ = false;
    hooks_ = StallHooks{};
}

void PacedSocketImpl::shutdownSend()
{
    if (cut_ == Cut::None && !unsent_.empty()) {
        shutdownDeferred_ = true;
        return;
    }
    StreamSocketImpl::shutdownSend();
}

bool PacedSocketImpl::poll(const Poco::Timespan& timeout, int mode)
{
    if ((mode & SELECT_READ) && (delivering_ ? delivered_.unread() > 0 : !carry_.empty()))
        return true;
    return StreamSocketImpl::poll(timeout, mode);
}

int PacedSocketImpl::available()
{
    // Bytes read already (a request being delivered, or what came after it, such as the first
    // frames of a WebSocket sent with its upgrade) count before the kernel's.
    if (delivering_)
        return int(std::min<std::size_t>(delivered_.unread(), std::size_t(std::numeric_limits<int>::max())));
    if (!carry_.empty())
        return int(std::min<std::size_t>(carry_.size(), std::size_t(std::numeric_limits<int>::max())));
    return StreamSocketImpl::available();
}

int PacedSocketImpl::receiveBytes(void* buffer, int length, int flags)
{
    if (delivering_)
        return length > 0 ? int(delivered_.read(static_cast<char*>(buffer), std::size_t(length))) : 0;
    if (!carry_.empty() && length > 0) {
        const std::size_t n = std::min(carry_.size(), std::size_t(length));
        std::memcpy(buffer, carry_.data(), n);
        carry_.erase(0, n);
        return int(n);
    }
    if (!paced_)
        return StreamSocketImpl::receiveBytes(buffer, length, flags);
    if (cut_ != Cut::None)
        throw Poco::TimeoutException("the request was cut off");
    const auto wait = requestPace_.nextWait();
    const auto start = Clock::now();
    const bool ready = wait > Clock::duration{} && poll(timespanOf(wait), SELECT_READ | SELECT_ERROR);
    // A thread woken late (the machine busy, the process stopped) took longer than it asked for:
    // the time past the wait is the service's own, not the client's.
    const auto waited = std::min<Clock::duration>(Clock::now() - start, std::max(wait, Clock::duration{}));
    if (!ready) {
        requestPace_.record(waited, 0);
        cut_ = Cut::RequestTooSlow;
        throw Poco::TimeoutException("the request came too slowly");
    }
    const int n = StreamSocketImpl::receiveBytes(buffer, length, flags); // readable: no wait
    requestPace_.record(waited, n > 0 ? std::size_t(n) : 0);
    return n;
}

int PacedSocketImpl::sendBytes(const void* buffer, int length, int flags)
{
    if (!paced_) {
        // Outside a request (a WebSocket's frames) nothing is held back; what a reply left waits
        // first.
        while (!unsent_.empty()) {
            if (sendUnsent() == UnsentReply::Sent::Failed)
                throw Poco::Net::ConnectionResetException("the client went away");
            if (!unsent_.empty())
                StreamSocketImpl::poll(Poco::Timespan(0, 100000), SELECT_WRITE | SELECT_ERROR);
        }
        return StreamSocketImpl::sendBytes(buffer, length, flags);
    }
    if (cut_ != Cut::None)
        throw Poco::TimeoutException("the reply was cut off"); // the handler stops writing
    const char* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    bool mayStall = bool(hooks_.begins);
    bool stalled = false;
    const auto endStall = [&] {
        if (stalled && hooks_.ends)
            hooks_.ends();
        stalled = false;
    };
    while (done < std::size_t(length)) {
        bool full = false;
        if (!unsent_.empty()) {
            try {
                full = !sendUnsentFirst();
            } catch (...) {
                endStall();
                throw;
            }
        } else {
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
            full = true;
        }
        if (!full)
            continue;
        // The socket is full: the rest waits beside the connection and the handler goes on, its
        // worker free once it returns. Past the client's share of the budget it waits here.
        if (unsent_.hold(bytes + done, std::size_t(length) - done, replyBudget_.get(), replyHolder_)) {
            done = std::size_t(length);
            break;
        }
        try {
            waitForClient(mayStall, stalled);
        } catch (...) {
            endStall();
            throw;
        }
    }
    endStall();
    return length;
}

void PacedSocketImpl::sendLasting(const char* data, std::size_t size, const LastingBytes::Owner& owner)
{
    const LastingBytes lasting(data, size, owner);
    for (std::size_t done = 0; done < size;) {
        const int part = int(std::min<std::size_t>(size - done, std::size_t(std::numeric_limits<int>::max())));
        done += std::size_t(sendBytes(data + done, part));
    }
}

bool PacedSocketImpl::sendUnsentFirst()
{
    std::size_t sent = 0;
    const auto state = unsent_.sendSome(sockfd(), sent);
    replyPace_.record({}, sent);
    if (state == UnsentReply::Sent::Failed)
        throw Poco::Net::ConnectionResetException("the client went away");
    return state == UnsentReply::Sent::All;
}

UnsentReply::Sent PacedSocketImpl::sendUnsent()
{
    std::size_t sent = 0;
    const auto state = unsent_.sendSome(sockfd(), sent);
    replyPace_.record({}, sent);
    return state;
}

void PacedSocketImpl::watchClient()
{
    frontWatch_ = ClientWatch{TcpSendState::of(sockfd())};
}

bool PacedSocketImpl::clientTakesNothing(Clock::duration looked)
{
    if (!cutsAfterLook(frontWatch_, looked))
        return false;
    cut_ = Cut::ReplyNotRead;
    return true;
}

void PacedSocketImpl::waitForClient(bool& mayStall, bool& stalled)
{
    // The socket's buffer is full. The client is charged only with what the kernel shows it
    // doing (see cutsAfterLook), and then with no more than the look asked to wait: a thread that
    // woke late or a process that was stopped is not the client's doing.
    ClientWatch watch{TcpSendState::of(sockfd())};
    for (;;) {
        auto wait = Clock::duration(kProgressCheck);
        if (mayStall && !stalled)
            wait = std::min<Clock::duration>(wait, kStallAfter);
        const auto start = Clock::now();
        const bool writable = poll(timespanOf(wait), SELECT_WRITE | SELECT_ERROR);
        const auto looked = std::min<Clock::duration>(Clock::now() - start, wait);
        if (writable)
            return;
        if (cutsAfterLook(watch, looked)) {
            cut_ = Cut::ReplyNotRead;
            throw Poco::TimeoutException("the client does not read the reply");
        }
        if (mayStall && !stalled) {
            stalled = hooks_.begins();
            mayStall = stalled; // no room: wait on as an ordinary worker
        }
    }
}

bool PacedSocketImpl::cutsAfterLook(ClientWatch& watch, Clock::duration looked)
{
    // At two looks in a row the client's receive window was closed and it had taken no byte in
    // between: the look's time is charged. Bytes lost and retransmitted while the window is open
    // are not the client's. The reply is cut once the client took nothing for the whole gap, or
    // has taken nothing for longer in all than its bytes earned, and a last look still shows it so.
    const TcpSendState now = TcpSendState::of(sockfd());
    if (takesNothing(watch.before, now)) {
        watch.takingNothing += looked;
        replyPace_.record(looked, 0);
    } else if (now.queued < watch.before.queued) {
        watch.takingNothing = {}; // the client took bytes
    }
    watch.before = now;
    const auto gap = std::chrono::duration_cast<Clock::duration>(replyPace_.limits().gap);
    return (watch.takingNothing >= gap || replyPace_.left() <= Clock::duration{}) &&
           takesNothing(watch.before, TcpSendState::of(sockfd()));
}

bool PacedSocketImpl::takesNothing(const TcpSendState& before, const TcpSendState& now)
{
    if (now.queued == 0 || now.queued < before.queued)
        return false;
    return !now.detailed || (before.windowClosed && now.windowClosed);
}

void PacedSocketImpl::sendNow(const std::string& bytes)
{
    (void)::send(sockfd(), bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

FrontRequest::FrontRequest(Poco::Net::HTTPServerResponseImpl& response, Poco::Net::HTTPServerSession& session,
                           Poco::Net::HTTPServerParams* params, std::shared_ptr<const Caller> caller)
    : HTTPServerRequestImpl(response, session, params), caller_(std::move(caller))
{
    if (!caller_)
        caller_ = std::make_shared<const Caller>(decideCaller(*this, clientAddress().host()));
}

std::istream& FrontRequest::stream()
{
    if (!getChunkedTransferEncoding() && !hasContentLength())
        return empty_;
    if (metered_)
        return *metered_;
    return HTTPServerRequestImpl::stream();
}

void FrontRequest::meterBody(MeteredBody::Meter meter)
{
    metered_ = std::make_unique<MeteredBody>(HTTPServerRequestImpl::stream(), std::move(meter));
}

WaitingAside::WaitingAside(Poco::Net::HTTPServerRequest& request)
{
    try {
        if (auto* plain = dynamic_cast<Poco::Net::HTTPServerRequestImpl*>(&request))
            if (auto* paced = dynamic_cast<PacedSocketImpl*>(plain->socket().impl())) {
                if (paced->stepAside())
                    paced_ = paced;
                else
                    keepsWorker_ = true;
            }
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
            plain->socket().setLinger(true, 0);
            plain->socket().shutdown();
        }
    } catch (...) {
    }
}

} // namespace tvq
