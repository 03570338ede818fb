#pragma once
// The socket of an HTTP connection as the front serves it. The front reads each request whole
// before a worker takes it (deliver): the worker's reads come from those bytes and never wait on
// the client; past them the request ends. While the front runs a request,
// every read waits on the client only under the request's TransferPace and every send only
// under the reply's, so a client that trickles its request or stops reading its reply is cut
// off instead of holding a worker. A reply is cut only on the kernel's evidence that the client
// takes nothing (TcpSendState); a reply whose bytes are all in the socket is never cut. What the
// socket has no room for waits in the connection's UnsentReply instead, within the client's share
// of the reply budget, so the worker is free once its handler returns: the front's loop sends the
// rest under the same pace (sendUnsent, clientTakesNothing). Only a reply past that share waits on
// its client in its handler's thread, whose worker's place is given back meanwhile (StallHooks).
// Every byte of the connection passes here, so the HTTP
// library's head, body and chunk reading are all covered. After a cut every further read or
// send fails, and the front answers (408) or resets the connection. Outside a request (a
// connection upgraded to a WebSocket) the socket behaves as the library's own.

#include "core/TransferPace.h"
#include "service/front/HttpFrontRequestBytes.h"
#include "service/front/MeteredBody.h"
#include "service/front/TcpSendState.h"
#include "service/front/UnsentReply.h"
#include "service/sessions/Caller.h"

#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequestImpl.h>
#include <Poco/Net/HTTPServerResponseImpl.h>
#include <Poco/Net/HTTPServerSession.h>
#include <Poco/Net/StreamSocketImpl.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace tvq {

class PacedSocketImpl : public Poco::Net::StreamSocketImpl {
public:
    enum class Cut { None, RequestTooSlow, ReplyNotRead, ReplyBroken };

    // Called when a reply has waited on its client for kStallAfter and again when the wait is
    // over: the worker may give its place to another meanwhile. begins answers whether it was
    // given. asideBegins and asideEnds, when set, do the same for a wait on a result shared by
    // many callers (stepAside).
    struct StallHooks {
        std::function<bool()> begins;
        std::function<void()> ends;
        std::function<bool()> asideBegins;
        std::function<void()> asideEnds;
    };
    static constexpr std::chrono::milliseconds kStallAfter{200};
    // How often a waiting reply looks whether its client took bytes out of the socket's buffer.
    static constexpr std::chrono::milliseconds kProgressCheck{500};

    explicit PacedSocketImpl(poco_socket_t fd) : StreamSocketImpl(fd) {}

    // The request the front read (head and body, or the head alone when its body is not read):
    // until endDelivery every read comes from it, and ends with it. `whole`: its body was read
    // to its end; `bodyUnread`: bytes of the body the client may still send when not.
    void deliver(RequestBytes request, bool whole, std::size_t bodyUnread)
    {
        delivered_ = std::move(request);
        delivering_ = true;
        whole_ = whole;
        bodyUnread_ = whole ? 0 : bodyUnread;
    }
    void endDelivery()
    {
        delivered_ = RequestBytes();
        delivering_ = false;
    }
    bool requestWhole() const { return whole_; }
    std::size_t bodyUnread() const { return bodyUnread_; }
    // Bytes the front received past the request delivered: the start of the next one. Read by the
    // front when the connection comes back, or by whoever reads the connection after the request.
    std::string& carry() { return carry_; }

    // The front serves a request now: both clocks start again.
    void startRequest(const TransferPace::Limits& request, const TransferPace::Limits& reply, StallHooks hooks);
    // The front lets go (a WebSocket took over, or the connection waits for a next request).
    void stopPacing();
    // Where the reply's bytes that wait for room are counted; without it only lasting bytes wait.
    void setReplyBudget(std::shared_ptr<SharePool> budget, SharePool::Holder holder)
    {
        replyBudget_ = std::move(budget);
        replyHolder_ = std::move(holder);
    }

    // The reply's bytes that wait for room in the socket, once its worker is done: sent by the
    // front's loop, never waiting. Failed: the connection is broken.
    bool replyUnsent() const { return !unsent_.empty(); }
    UnsentReply::Sent sendUnsent();
    // The front starts watching its client afresh (bytes went out, or the wait begins) and then
    // looks at it every kProgressCheck: true, and the reply cut (ReplyNotRead), when the client
    // took nothing by the reply's pace.
    void watchClient();
    bool clientTakesNothing(std::chrono::steady_clock::duration looked);
    void dropUnsent() { unsent_.clear(); }

    Cut cut() const { return cut_; }
    bool replyStarted() const { return replyPace_.bytes() > 0; }
    const TransferPace& requestPace() const { return requestPace_; }
    const TransferPace& replyPace() const { return replyPace_; }
    // The handler could not finish its reply: nothing more is sent and the front resets the
    // connection.
    void breakReply()
    {
        if (cut_ == Cut::None)
            cut_ = Cut::ReplyBroken;
    }
    // The worker waits on something else than its client (a result shared by many callers):
    // it may give its place meanwhile, as on a reply that is not read. True when given.
    bool stepAside()
    {
        const auto& begins = hooks_.asideBegins ? hooks_.asideBegins : hooks_.begins;
        return paced_ && begins && begins();
    }
    void stepBack()
    {
        const auto& ends = hooks_.asideBegins ? hooks_.asideEnds : hooks_.ends;
        if (ends)
            ends();
    }
    // Sends bytes that last as long as the process, or while `owner` is referenced
    // (LastingBytes): what the socket has no room for waits as a reference to them, never as a copy.
    void sendLasting(const char* data, std::size_t size, const LastingBytes::Owner& owner = {});
    // Sends what fits now, never waiting and past a cut (a last short answer).
    void sendNow(const std::string& bytes);

    // The library ends the sending side after a reply framed by the close: with part of it still
    // unsent that waits until the last byte went (sendShutDeferred), or the end would cut it off.
    void shutdownSend() override;
    bool sendShutDeferred() const { return shutdownDeferred_; }
    // Readable at once while bytes the front read wait here.
    bool poll(const Poco::Timespan& timeout, int mode) override;
    int available() override;
    int receiveBytes(void* buffer, int length, int flags = 0) override;
    int sendBytes(const void* buffer, int length, int flags = 0) override;
    using StreamSocketImpl::receiveBytes;
    using StreamSocketImpl::sendBytes;

private:
    using Clock = std::chrono::steady_clock;

    // Waits until the socket takes bytes again, or cuts the reply (throws) on evidence that the
    // client takes nothing. mayStall and stalled: whether the worker may give, or has given, its
    // place meanwhile.
    void waitForClient(bool& mayStall, bool& stalled);
    // What a wait on the client has seen so far.
    struct ClientWatch {
        TcpSendState before;
        Clock::duration takingNothing{};
    };
    // One look `looked` after the last: true when the reply is to be cut.
    bool cutsAfterLook(ClientWatch& watch, Clock::duration looked);
    // Sends what waits in unsent_ before anything new: false once bytes still wait.
    bool sendUnsentFirst();
    // Between two looks the client took nothing: bytes wait unacknowledged, none was taken, and
    // (where the kernel tells) the client's receive window was closed at both.
    static bool takesNothing(const TcpSendState& before, const TcpSendState& now);

    bool paced_ = false;
    RequestBytes delivered_;
    bool delivering_ = false;
    bool whole_ = true;
    std::size_t bodyUnread_ = 0;
    std::string carry_;
    TransferPace requestPace_{TransferPace::Limits{}};
    TransferPace replyPace_{TransferPace::Limits{}};
    StallHooks hooks_;
    Cut cut_ = Cut::None;
    UnsentReply unsent_;
    std::shared_ptr<SharePool> replyBudget_;
    SharePool::Holder replyHolder_;
    ClientWatch frontWatch_; // the front's loop's, while it sends unsent_
    bool shutdownDeferred_ = false;
};

// The library's request, except that a request with neither a length nor chunked framing has an
// empty body (HTTP/1.1), where the library would read until the client closes; a body may be read
// through a meter (see MeteredBody). It carries who sent it, as the front decided when it read the
// head, so that no handler decides it again (callerOf).
class FrontRequest : public Poco::Net::HTTPServerRequestImpl, public CarriesCaller {
public:
    // Reads the head; a null caller is decided from it.
    FrontRequest(Poco::Net::HTTPServerResponseImpl& response, Poco::Net::HTTPServerSession& session,
                 Poco::Net::HTTPServerParams* params, std::shared_ptr<const Caller> caller);
    std::istream& stream() override;
    // From now on the body is read through `meter`.
    void meterBody(MeteredBody::Meter meter);
    const Caller& caller() const override { return *caller_; }

private:
    std::istringstream empty_;
    std::unique_ptr<MeteredBody> metered_;
    std::shared_ptr<const Caller> caller_;
};

// While alive, the worker of the request counts as waiting aside (PacedSocketImpl::stepAside):
// another request may take its place. For a wait that many callers may make at once.
class WaitingAside {
public:
    explicit WaitingAside(Poco::Net::HTTPServerRequest& request);
    ~WaitingAside();
    WaitingAside(const WaitingAside&) = delete;
    WaitingAside& operator=(const WaitingAside&) = delete;

    // The request runs on a worker of the front and could not step aside (its user's share of
    // such waits and the places given back are all taken): a wait now would keep the worker.
    bool keepsWorker() const { return keepsWorker_; }

private:
    PacedSocketImpl* paced_ = nullptr;
    bool keepsWorker_ = false;
};

// Ends the request's reply as broken, so that its client sees it cut rather than whole: the
// connection is reset. Never throws.
void abandonReply(Poco::Net::HTTPServerRequest& request);

} // namespace tvq
