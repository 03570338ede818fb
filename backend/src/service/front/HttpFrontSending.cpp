// The loop's write side: a connection comes back from its worker once the handler returned, with
// what its client's socket had no room for still waiting in the connection (UnsentReply). The
// loop sends it as the client takes it and cuts a client that takes nothing by the reply's pace,
// so a slow or stopped reader holds a descriptor and its waiting bytes, never a worker.

#include "service/front/HttpFront.h"

#include "service/front/HttpFrontReplies.h"
#include "service/front/PacedSocket.h"

#include <sys/epoll.h>

namespace tvq {

namespace {

PacedSocketImpl& pacedOf(Poco::Net::StreamSocket& socket)
{
    return *static_cast<PacedSocketImpl*>(socket.impl()); // the front accepts paced sockets only
}

} // namespace

void HttpFront::takeBack(Waiting& back)
{
    if (!pacedOf(back.socket).replyUnsent()) {
        if (back.closing || draining_.load()) // the service stops: no next request is read
            closeAfterReply(std::move(back.socket), back.host, true, back.bodyLeft);
        else
            admit(back); // a next request may be there already, or in what came with the last
        return;
    }
    const int fd = back.socket.impl()->sockfd();
    Sending sending;
    sending.socket = std::move(back.socket);
    sending.host = back.host;
    sending.closing = back.closing;
    sending.bodyLeft = back.bodyLeft;
    sending.place = std::move(back.place);
    // Woken once the socket has room again; a next request that comes meanwhile waits unread in
    // the socket until the reply is out.
    epoll_event ev{};
    ev.events = EPOLLOUT | EPOLLET;
    ev.data.fd = fd;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) {
        resetQuietly(sending.socket);
        release(sending.host);
        return;
    }
    sending_.emplace(fd, std::move(sending));
    sendMore(fd);
}

void HttpFront::sendMore(int fd)
{
    auto it = sending_.find(fd);
    if (it == sending_.end())
        return;
    PacedSocketImpl& paced = pacedOf(it->second.socket);
    switch (paced.sendUnsent()) {
    case UnsentReply::Sent::All:
        sent(fd);
        return;
    case UnsentReply::Sent::Failed:
        cutSending(fd, true);
        return;
    case UnsentReply::Sent::Waiting:
        // The client took bytes (or the wait begins): its pace is judged afresh from here.
        paced.watchClient();
        it->second.lastLook = clientTime_;
        return;
    }
}

void HttpFront::watchSending()
{
    std::vector<int> cut;
    for (auto& [fd, s] : sending_) {
        const auto looked = clientTime_ - s.lastLook;
        if (looked < PacedSocketImpl::kProgressCheck)
            continue;
        s.lastLook = clientTime_;
        if (pacedOf(s.socket).clientTakesNothing(looked))
            cut.push_back(fd);
    }
    for (int fd : cut)
        cutSending(fd, false);
}

void HttpFront::sent(int fd)
{
    auto it = sending_.find(fd);
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    Sending s = std::move(it->second);
    sending_.erase(it);
    // A reply framed by the close ends the connection, its sending side shut only now.
    if (s.closing || draining_.load() || pacedOf(s.socket).sendShutDeferred()) {
        closeAfterReply(std::move(s.socket), s.host, true, s.bodyLeft);
        return;
    }
    // Kept alive: the next request's time starts now, as after a reply its worker sent.
    Waiting w;
    w.socket = std::move(s.socket);
    w.host = s.host;
    w.place = std::move(s.place);
    w.keptAlive = true;
    w.deadline = Clock::now() + std::chrono::microseconds(params_->getKeepAliveTimeout().totalMicroseconds());
    admit(w);
}

void HttpFront::cutSending(int fd, bool broken)
{
    auto it = sending_.find(fd);
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    Sending s = std::move(it->second);
    sending_.erase(it);
    PacedSocketImpl& paced = pacedOf(s.socket);
    if (!broken) {
        try {
            logger_.warning("HTTP front: reply to " + s.host.toString() + " not read (" +
                            paced.replyPace().progressText(-1) + "), ended");
        } catch (...) {
        }
    }
    paced.dropUnsent();
    resetQuietly(s.socket); // what is left unsent goes now, not after a last send times out
    release(s.host);
}

} // namespace tvq
