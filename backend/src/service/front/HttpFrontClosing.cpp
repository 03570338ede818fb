// Refusals, lingering closes and shedding: a connection the front answers itself, or whose reply a
// worker sent, is read and dropped a while before it closes; near the descriptor limit the
// connections that sent least of a request are closed to keep a reserve free.

#include "service/front/HttpFront.h"
#include "service/sessions/ClientNetwork.h"

#include "service/front/HttpFrontReplies.h"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace tvq {

namespace {

// How long, and how many bytes, a closing connection is read after its reply (and after the
// rest of a refused body): time enough for a loaded client to finish sending its request and
// read the answer; a client that goes on sending gains nothing, it is cut off after this.
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr std::size_t kLingerBytes = 256u * 1024;
// The rest of a body that was not read (refused by its length, or past the largest taken) is read
// and dropped for this long and up to this many bytes at most, so that a sender on a fair link
// reads the answer; a refusal never holds its connection for longer.
constexpr auto kLingerWithBody = std::chrono::seconds(5);
constexpr std::size_t kLingerBodyBytes = 8u * 1024 * 1024;
// A connection this young is closed to make descriptors free only when no older one is left: a
// new caller's head is on its way.
constexpr auto kShedYoung = std::chrono::seconds(1);
// Connections refused past their address's cap, read at once after their 429; past that,
// further ones close at once. They hold no place of their address, so without this one address
// could open them without end. Well inside the descriptors kept for the front.
constexpr std::size_t kMaxClosingUncounted = 256;
// While descriptors are short, a new connection of an address that holds this many is closed at
// once (a browser opens about six to a site).
constexpr int kManyAtTheLimit = 8;

} // namespace

std::size_t HttpFront::descriptorsHeld() const
{
    std::lock_guard lock(mutex_);
    return total_ + closingUncounted_;
}

std::size_t HttpFront::shed(int keep)
{
    // Lingering refusals first: they were answered already.
    std::vector<int> victims;
    for (const auto& [fd, c] : closing_)
        if (!loopbackAddress(c.host))
            victims.push_back(fd);
    const std::size_t wanted = std::size_t(std::max(1, descriptorReserve_ / 2));
    std::size_t closed = 0;
    for (int fd : victims) {
        if (closed >= wanted)
            break;
        auto it = closing_.find(fd);
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        Closing c = std::move(it->second);
        closing_.erase(it);
        resetQuietly(c.socket);
        closingEnds(c);
        ++closed;
    }
    // Then replies waiting on their clients: the worker did its part.
    std::vector<int> readers;
    for (const auto& [fd, s] : sending_)
        if (!loopbackAddress(s.host))
            readers.push_back(fd);
    for (int fd : readers) {
        if (closed >= wanted)
            break;
        cutSending(fd, true);
        ++closed;
    }
    // Then the connections still sending a request: strangers (and heads not yet in) before
    // callers with a session, the young after the old, the least sent first.
    struct Candidate {
        int rank;
        std::size_t sent;
        int fd;
    };
    std::vector<Candidate> candidates;
    const auto now = Clock::now();
    for (const auto& [fd, w] : waiting_) {
        if (fd == keep || loopbackAddress(w.host))
            continue;
        const bool known = w.in && w.in->inBody() && !w.stranger;
        const bool young = now - w.since < kShedYoung;
        candidates.push_back({(young ? 2 : 0) + (known ? 1 : 0), w.in ? w.in->received() : 0, fd});
    }
    const std::size_t more = std::min(candidates.size(), wanted - std::min(wanted, closed));
    if (more > 0) {
        const auto order = [](const Candidate& a, const Candidate& b) {
            return a.rank != b.rank ? a.rank < b.rank : a.sent < b.sent;
        };
        std::nth_element(candidates.begin(), candidates.begin() + long(more - 1), candidates.end(), order);
        for (std::size_t i = 0; i < more; ++i) {
            const int fd = candidates[i].fd;
            Waiting w = std::move(waiting_.at(fd));
            removeWaiting(fd);
            resetQuietly(w.socket);
            release(w.host);
            ++closed;
        }
    }
    return closed;
}

bool HttpFront::holdsMany(const Poco::Net::IPAddress& host) const
{
    if (loopbackAddress(host))
        return false;
    std::lock_guard lock(mutex_);
    if (exemptLocked(host))
        return false;
    const auto it = open_.find(host);
    return it != open_.end() && it->second >= kManyAtTheLimit;
}

void HttpFront::logAtLimit(std::size_t shed, std::size_t refused)
{
    shedSinceLog_ += shed;
    refusedSinceLog_ += refused;
    const auto now = Clock::now();
    if (now - shedLogged_ < std::chrono::seconds(10))
        return;
    shedLogged_ = now;
    try {
        logger_.warning("HTTP front: descriptors near the limit of " + std::to_string(descriptorLimit_) + ": closed " +
                        std::to_string(shedSinceLog_) +
                        " connections that had sent least of a request (strangers first) and " +
                        std::to_string(refusedSinceLog_) + " new ones of addresses that hold " +
                        std::to_string(kManyAtTheLimit) + " or more");
    } catch (...) {
    }
    shedSinceLog_ = 0;
    refusedSinceLog_ = 0;
}

void HttpFront::refuse(Waiting& waiting, int status, const std::string& reason, bool counted)
{
    std::string body;
    try {
        body = errorBody(reason);
    } catch (...) {
    }
    refuseWithBody(waiting, status, body, counted);
}

void HttpFront::refuseWithBody(Waiting& waiting, int status, const std::string& body, bool counted)
{
    try {
        const std::string bytes = refusalReply(status, body);
        // Never waits: a client that does not read it just loses it.
        (void)::send(waiting.socket.impl()->sockfd(), bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    } catch (...) {
    }
    closeAfterReply(std::move(waiting.socket), waiting.host, counted);
}

void HttpFront::closeAfterReply(Poco::Net::StreamSocket socket, const Poco::Net::IPAddress& host, bool counted,
                                std::size_t bodyLeft)
{
    // A close with unread bytes would reset the connection, and a reset may overtake the reply:
    // the sending side ends after the reply, and what the client still sends is read and dropped.
    const int fd = socket.impl()->sockfd();
    (void)::shutdown(fd, SHUT_WR);
    const auto now = Clock::now();
    Closing closing;
    closing.socket = socket;
    closing.host = host;
    closing.counted = counted;
    closing.bodyLeft = std::min({bodyLeft, limits_.maxBodyBytes, kLingerBodyBytes});
    closing.budget = closing.bodyLeft + kLingerBytes;
    closing.deadline = now + (closing.bodyLeft > 0 ? Clock::duration(kLingerWithBody) : Clock::duration(kLingerTime));
    // Its reply is sent: the address's cap is for connections it still uses, so the place goes
    // back now. Its lingering ones are bounded by as many again (a capped address's), past which
    // the connection closes at once, as a refusal past kMaxClosingUncounted does.
    bool room = closingUncounted_ < kMaxClosingUncounted;
    if (counted) {
        const bool capped = leaveAddress(host);
        const auto lingering = lingering_.find(host);
        room = !capped || lingering == lingering_.end() || lingering->second < limits_.maxConnectionsPerAddress;
    }
    if (room && drain(fd, closing)) {
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
        ev.data.fd = fd;
        if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) == 0) {
            if (counted)
                ++lingering_[host];
            else
                ++closingUncounted_;
            closing_.emplace(fd, std::move(closing));
            return;
        }
    }
    try {
        socket.close();
    } catch (...) {
    }
    if (counted)
        releaseTotal();
}

bool HttpFront::drain(int fd, Closing& closing)
{
    std::size_t got = 0;
    bool open = true;
    for (;;) {
        const ssize_t n = ::recv(fd, readBuffer_.data(), readBuffer_.size(), MSG_DONTWAIT);
        if (n > 0) {
            got += std::size_t(n);
            if (got > closing.budget) {
                open = false; // more than the body and a little: it is cut off
                break;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        open = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        break;
    }
    closing.budget -= std::min(got, closing.budget);
    if (!open || got == 0)
        return open;
    if (closing.bodyLeft > 0) {
        closing.bodyLeft -= std::min(got, closing.bodyLeft);
        // The body is in: the client reads the refusal and closes, as after any reply.
        if (closing.bodyLeft == 0)
            closing.deadline = std::min(closing.deadline, Clock::now() + kLingerTime);
    }
    return true;
}

void HttpFront::drainClosing(int fd)
{
    auto it = closing_.find(fd);
    if (it == closing_.end())
        return;
    Closing& closing = it->second;
    const std::size_t budget = closing.budget;
    if (!drain(fd, closing))
        endClosing(fd);
    else
        pauseSmallReads(fd, budget - closing.budget, closing.lastSmallRead, closing.paused);
}

void HttpFront::endClosing(int fd)
{
    auto it = closing_.find(fd);
    if (it == closing_.end())
        return;
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    Closing closing = std::move(it->second);
    closing_.erase(it);
    // What came since the last read would turn the close into a reset that may overtake the end
    // of the reply still on its way: it is read first (within what the connection may still send).
    (void)drain(fd, closing);
    try {
        closing.socket.close();
    } catch (...) {
    }
    closingEnds(closing);
}

void HttpFront::closingEnds(const Closing& closing)
{
    if (!closing.counted) {
        if (closingUncounted_ > 0)
            --closingUncounted_;
        return;
    }
    if (auto it = lingering_.find(closing.host); it != lingering_.end() && --it->second <= 0)
        lingering_.erase(it);
    releaseTotal();
}

} // namespace tvq
