// The front's part in the service's stop: it stops listening, answers 503 to every request it
// took and cannot serve any more, and tells the stop when nothing it took is left unanswered.

#include "service/front/HttpFront.h"

#include "service/front/HttpFrontReplies.h"

#include <Poco/Net/HTTPResponse.h>

#include <linux/filter.h>
#include <sys/epoll.h>
#include <sys/socket.h>

#include <algorithm>

namespace tvq {

using Poco::Net::HTTPResponse;

void HttpFront::drain(Clock::time_point until, const std::function<bool()>& finishing, Clock::time_point latest)
{
    if (!started_ || stopping_.load() || draining_.exchange(true))
        return;
    wake();
    readyChanged_.notify_all();
    const Clock::duration grace = until - Clock::now();
    until = std::min(until, latest);
    bool heldOpen = false; // past `until` for work that must end
    std::unique_lock lock(mutex_);
    for (;;) {
        if (serving_.empty() && returned_.empty() && ready_.empty() && frontIdle_.load())
            return;
        const auto now = Clock::now();
        if (now >= latest)
            return;
        if (now >= until) {
            if (finishing && finishing()) {
                heldOpen = true;
            } else if (heldOpen) {
                // That work has ended: its request's answer is still to be made and sent.
                heldOpen = false;
                until = std::min(latest, now + grace);
            } else {
                return;
            }
        }
        // Woken as workers finish; the front's own progress is looked at every few ms.
        readyChanged_.wait_for(lock, std::chrono::milliseconds(10));
    }
}

void HttpFront::stopListening()
{
    const int listenFd = socket_.impl()->sockfd();
    // Handshakes stop completing first (the new connection's SYN is dropped, and refused once the
    // socket is closed), so that every connection queued now is one taken below and answered:
    // closing a socket that still listens would reset the connections in its queue.
    sock_filter dropAll[] = {BPF_STMT(BPF_RET | BPF_K, 0)};
    sock_fprog program{1, dropAll};
    (void)::setsockopt(listenFd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program);
    acceptAll(true);
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, listenFd, nullptr);
    try {
        socket_.close();
    } catch (...) {
    }
    listening_.store(false);
}

bool HttpFront::requestsArriving()
{
    bool arriving = false;
    std::vector<int> idle;
    for (const auto& [fd, w] : waiting_) {
        // A new connection from the listen queue has its request on the way; a kept-alive one that
        // sent nothing has none, and closes now.
        if ((w.in && w.in->received() > 0) || !w.keptAlive)
            arriving = true;
        else
            idle.push_back(fd);
    }
    for (int fd : idle) {
        Waiting w = std::move(waiting_.at(fd));
        removeWaiting(fd);
        closeAfterReply(std::move(w.socket), w.host, true);
    }
    return arriving;
}

void HttpFront::refuseWhileDraining()
{
    std::deque<Ready> ready;
    {
        std::lock_guard lock(mutex_);
        ready.swap(ready_);
    }
    for (auto& r : ready) {
        Waiting w;
        w.socket = std::move(r.socket);
        w.host = r.host;
        refuse(w, HTTPResponse::HTTP_SERVICE_UNAVAILABLE, kStoppingReason);
    }
    // A request still arriving (an import's body) is read to its end and then answered as above:
    // a client that sends its whole body before it reads would otherwise see only a reset.
    const bool arriving = requestsArriving();
    frontIdle_.store(sending_.empty() && !arriving && !listening_.load());
    readyChanged_.notify_all(); // drain() looks again
}

void HttpFront::answerUnreadAtStop()
{
    for (auto& [fd, w] : waiting_) {
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        if (!draining_.load()) {
            resetQuietly(w.socket);
            release(w.host);
        } else if (w.in && w.in->received() > 0) {
            // Its request was being read when the stop's time ran out: it is answered all the same.
            refuse(w, HTTPResponse::HTTP_SERVICE_UNAVAILABLE, kStoppingReason);
        } else {
            closeAfterReply(std::move(w.socket), w.host, true);
        }
    }
    waiting_.clear();
    heldInMemory_ = 0;
}

} // namespace tvq
