// Reading a request in the waiting room: its bytes go to the connection's IncomingRequest (head,
// framing, spooling) until it is whole; who sends it decides how much of a body is read and how it
// is timed. A whole request goes to the workers (HttpFrontWorkers.cpp).

#include "service/front/HttpFront.h"

#include "service/front/HttpFrontReplies.h"
#include "service/front/PacedSocket.h"
#include "service/sessions/ClientNetwork.h"

#include <Poco/String.h>

#include <sys/epoll.h>
#include <sys/socket.h>

#include <cerrno>

namespace tvq {

namespace {

using Poco::Net::HTTPResponse;

// What the front reads of one connection in one turn of its loop; the rest waits for the next
// turn, so that a fast sender does not keep the others waiting.
constexpr std::size_t kReadPerTurn = 1024 * 1024;
// A known caller's chunk framing may have this share (1/n) of the data its body carries, beside a
// fixed allowance: chunks of a few hundred bytes or more pass, a body of framing only does not.
constexpr std::uint64_t kFramingShare = 16;

} // namespace

std::shared_ptr<IncomingRequest> HttpFront::newIncoming() const
{
    return std::make_shared<IncomingRequest>(limits_.maxHeadBytes, limits_.bodyInMemory, limits_.spoolFolder);
}

bool HttpFront::knownCaller(const Caller& caller) const
{
    if (knownCaller_) {
        try {
            return knownCaller_(caller);
        } catch (...) {
            return false;
        }
    }
    return true; // a front that knows no sessions: nobody is a stranger
}

SpoolBudget::Caller HttpFront::spoolCaller(const Caller& caller) const
{
    if (spoolCallerOf_) {
        try {
            return spoolCallerOf_(caller);
        } catch (...) {
        }
    }
    return {"address " + caller.address.toString(), caller.address.toString()};
}

void HttpFront::examine(int fd, bool shortReadEmpties)
{
    auto it = waiting_.find(fd);
    if (it == waiting_.end())
        return;
    Waiting& w = it->second;
    auto* paced = static_cast<PacedSocketImpl*>(w.socket.impl()); // the front accepts paced sockets only
    std::size_t share = kReadPerTurn;
    for (;;) {
        // What came with the last request first, then what the client sends.
        std::string carried;
        const char* data = nullptr;
        std::size_t size = 0;
        bool emptied = false;
        bool fromSocket = false;
        if (!paced->carry().empty()) {
            carried.swap(paced->carry());
            data = carried.data();
            size = carried.size();
        } else {
            if (share == 0) {
                readAgain_.push_back(fd);
                return;
            }
            std::size_t room = share;
            if (memoryShort_ && holdsBack(w)) {
                // Memory is short: a stranger is read only up to a small head's worth, then waits.
                room = std::min(share, limits_.heldBackAbove - std::min(limits_.heldBackAbove, w.inMemory));
                if (room == 0) {
                    holdBack(fd, w);
                    return;
                }
            }
            const std::size_t asked = std::min(readBuffer_.size(), room);
            const ssize_t n = ::recv(fd, readBuffer_.data(), asked, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n <= 0) { // the client closed, or the connection broke
                const Poco::Net::IPAddress host = w.host;
                removeWaiting(fd);
                release(host);
                return;
            }
            data = readBuffer_.data();
            size = std::size_t(n);
            share -= size;
            // Less than asked: the socket held no more. Bytes that come later wake the loop
            // again (the watch is edge-triggered, and an edge is made by every arrival after the
            // wake-up), so another read would only find nothing.
            emptied = shortReadEmpties && size < asked;
            fromSocket = true;
        }
        if (w.keptAlive && !w.started) {
            w.started = true;
            w.deadline = Clock::now() + std::chrono::microseconds(limits_.headTimeout.totalMicroseconds());
        }
        std::size_t at = 0;
        std::size_t toBody = 0; // of these bytes, the body's (its pace counts them)
        while (at < size) {
            const bool inBody = w.in->inBody();
            IncomingRequest::Event event = IncomingRequest::Event::More;
            const std::size_t used = w.in->feed(data + at, size - at, event);
            noteHeld(w);
            at += used;
            if (inBody)
                toBody += used;
            if (event == IncomingRequest::Event::HeadWhole) {
                event = beginBody(w);
                if (!w.placeRefusal.empty()) {
                    // Its holder holds its part of the address's connections.
                    Waiting done = std::move(w);
                    removeWaiting(fd);
                    bool log = false;
                    {
                        std::lock_guard lock(mutex_);
                        log = firstRefusalInAWhileLocked(done.host);
                    }
                    if (log)
                        logger_.warning("HTTP front: " + done.placeRefusal);
                    refuse(done, HTTPResponse::HTTP_TOO_MANY_REQUESTS, done.placeRefusal);
                    return;
                }
            }
            switch (event) {
            case IncomingRequest::Event::More:
                continue;
            case IncomingRequest::Event::Whole:
            case IncomingRequest::Event::TooLarge:
                complete(fd, w, event, std::string(data + at, size - at));
                return;
            case IncomingRequest::Event::Refused: {
                // Framed against the rules (or past its bounds): nothing of it is run.
                Waiting done = std::move(w);
                removeWaiting(fd);
                refuse(done, done.in->refusalStatus(), done.in->error());
                return;
            }
            case IncomingRequest::Event::NoRoom: {
                // The budget logs the first refusal in a while itself.
                Waiting done = std::move(w);
                removeWaiting(fd);
                refuse(done, HTTPResponse::HTTP_INSUFFICIENT_STORAGE, done.in->error());
                return;
            }
            case IncomingRequest::Event::Failed:
            default: {
                Waiting done = std::move(w);
                removeWaiting(fd);
                logger_.warning("HTTP front: request from " + done.host.toString() + " not taken: " +
                                done.in->error());
                refuse(done, HTTPResponse::HTTP_INSUFFICIENT_STORAGE,
                       "the request could not be held: " + done.in->error());
                return;
            }
            }
        }
        if (toBody > 0 && !w.stranger) {
            w.pace.record(clientTime_ - w.lastRead, toBody);
            w.lastRead = clientTime_;
        }
        if (fromSocket && (!w.in->inBody() || w.stranger) && pauseSmallReads(fd, size, w.lastSmallRead, w.paused))
            return;
        if (emptied)
            return;
    }
}

IncomingRequest::Event HttpFront::beginBody(Waiting& w)
{
    const Poco::Net::HTTPRequest* head = w.in->head();
    // Who sends it, decided here once for the front and the handler alike.
    w.caller = std::make_shared<const Caller>(decideCaller(head ? *head : Poco::Net::HTTPRequest(), w.host));
    w.stranger = !(head && knownCaller(*w.caller));
    if (head)
        placeConnection(w, *head);
    if (!w.placeRefusal.empty())
        return w.in->leaveBody(); // refused: none of its body is read
    // A stranger's request stays timed as a whole (its head's deadline); a known caller's body
    // keeps the pace instead, counted from now.
    if (!w.stranger)
        w.deadline = Clock::time_point::max();
    w.pace = TransferPace(limits_.bodyPace);
    w.lastRead = clientTime_;
    w.in->chargeSpool(spoolBudget_->charge(spoolCaller(*w.caller)));
    // A request its handler will refuse anyway is handed over with none of its body read (as one
    // past the largest body is): it holds neither memory nor spool, whoever sends it.
    const bool refused = head && refusedByHead(*head, *w.caller);
    const IncomingRequest::Event event =
        refused      ? w.in->leaveBody()
        : w.stranger ? w.in->startBody(limits_.strangerBodyBytes, limits_.strangerFramingBytes, 0)
                     : w.in->startBody(limits_.maxBodyBytes, limits_.framingBytes, kFramingShare);
    if (event == IncomingRequest::Event::More && head &&
        Poco::icompare(head->get("Expect", ""), "100-continue") == 0) {
        // The client waits for this before it sends the body the front is about to read.
        static const std::string goOn = "HTTP/1.1 100 Continue\r\n\r\n";
        (void)::send(w.socket.impl()->sockfd(), goOn.data(), goOn.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    return event;
}

void HttpFront::placeConnection(Waiting& w, const Poco::Net::HTTPRequest& head)
{
    if (!connectionLogin_ || w.place.own())
        return; // nobody to move, or moved already
    {
        std::lock_guard lock(mutex_);
        if (loopbackAddress(w.host) || exemptLocked(w.host))
            return; // no cap to share
    }
    ConnectionShares::Holder holder;
    try {
        holder = connectionLogin_(head, *w.caller);
    } catch (...) {
    }
    std::string refusal;
    w.place = connectionShares_->place(w.host, holder, std::move(w.place), refusal);
    // A client that closes a connection once it has read its answer and opens the next at once
    // finds the one it closed still counted until the loop's next turn (a busy turn is long):
    // such places are given back first, and only a share still full is refused.
    if (!w.place && givePlacesOfClosedClients(w.host, w.socket.impl()->sockfd()) > 0) {
        refusal.clear();
        w.place = connectionShares_->place(w.host, holder, {}, refusal);
    }
    if (!w.place)
        w.placeRefusal = refusal.empty() ? std::string("no connection place is left") : refusal;
}

bool HttpFront::refusedByHead(const Poco::Net::HTTPRequest& head, const Caller& caller) const
{
    try {
        return refusedByHead_ && refusedByHead_(head, caller);
    } catch (...) {
        return false;
    }
}

void HttpFront::cutUnadmittedBodies()
{
    std::vector<int> cut;
    for (const auto& [fd, w] : waiting_) {
        const Poco::Net::HTTPRequest* head = w.in ? w.in->head() : nullptr;
        if (head && w.caller && !w.stranger && w.in->inBody() && !knownCaller(*w.caller))
            cut.push_back(fd);
    }
    for (int fd : cut) {
        Waiting done = std::move(waiting_.at(fd));
        removeWaiting(fd);
        try {
            logger_.information("HTTP front: request body from " + done.host.toString() +
                                " cut: its login ended while it arrived");
        } catch (...) {
        }
        std::string body = R"({"error":"login required","ok":false,"reason":"login-required"})";
        const Poco::Net::HTTPRequest* head = done.in ? done.in->head() : nullptr;
        if (head && loginRefusal_) {
            try {
                body = loginRefusal_(*head);
            } catch (...) {
            }
        }
        refuseWithBody(done, HTTPResponse::HTTP_UNAUTHORIZED, body);
        // Its spool file and its charge go with it, now.
        done.in.reset();
    }
}

void HttpFront::complete(int fd, Waiting& w, IncomingRequest::Event event, std::string carry)
{
    auto* paced = static_cast<PacedSocketImpl*>(w.socket.impl());
    const bool whole = event == IncomingRequest::Event::Whole;
    const std::size_t unread = whole ? 0
                               : w.in->chunked() ? limits_.maxBodyBytes
                                                 : std::size_t(std::min<std::uint64_t>(w.in->declaredLeft(),
                                                                                       limits_.maxBodyBytes));
    paced->deliver(w.in->takeBytes(), whole, unread);
    paced->carry() = std::move(carry);
    if (!w.caller) // every complete request's head was read: never so
        w.caller = std::make_shared<const Caller>(decideCaller(Poco::Net::HTTPRequest(), w.host));
    WorkerUser user = workerUser(w.in->head(), *w.caller);
    Waiting done = std::move(w);
    removeWaiting(fd);
    done.in.reset();
    dispatch(done, std::move(user));
}

void HttpFront::cutSlowBody(int fd)
{
    Waiting w = std::move(waiting_.at(fd));
    removeWaiting(fd);
    w.pace.record(clientTime_ - w.lastRead, 0);
    try {
        logger_.warning("HTTP front: request body from " + w.host.toString() + " came too slowly (" +
                        w.pace.progressText(-1) + "), cut with 408");
    } catch (...) {
    }
    const std::string reply = bodyTimeoutReply(limits_.bodyPace);
    (void)::send(fd, reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    closeAfterReply(std::move(w.socket), w.host, true);
}

} // namespace tvq
