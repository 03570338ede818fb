// Accepting and the waiting room: the front's one thread takes new connections, keeps every
// connection whose request is not yet whole in one epoll set, reads them (HttpFrontReading.cpp)
// and sweeps out what ran past its time.

#include "service/front/HttpFront.h"
#include "service/sessions/ClientNetwork.h"

#include "core/FreeMemory.h"
#include "service/front/HttpFrontReplies.h"
#include "service/front/PacedSocket.h"

#include <Poco/File.h>
#include <Poco/Net/NetException.h>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tvq {

namespace {

using Poco::Net::HTTPResponse;

// The front's loop waits this long for events at most; its sweep runs as often.
constexpr auto kTurn = std::chrono::milliseconds(100);
// A read of fewer bytes than this, of a request still timed as a whole (a head, a stranger's
// request), that follows another such read within twice the pause, pauses the connection's reads
// for the pause. A client that sends its request in one go, or in a few large pieces, never waits.
constexpr std::size_t kTrickleBytes = 512;
constexpr auto kTricklePause = std::chrono::milliseconds(500);
// Connections taken from the listen queue in one turn at most (fewer with a small reserve).
constexpr int kAcceptPerTurn = 256;
// A turn of the front's loop that came this much later than its 100 ms wait is the process's own
// lateness: it is not counted in any request's wait for a worker.
constexpr auto kFrontLate = std::chrono::seconds(1);

int reserveOf(const HttpFrontLimits& limits)
{
    return limits.reserve >= 0 ? std::min(limits.reserve, limits.workers - 1) : limits.workers / 4;
}

} // namespace

HttpFront::HttpFront(Poco::Net::HTTPRequestHandlerFactory::Ptr factory, const Poco::Net::ServerSocket& socket,
                     Poco::Net::HTTPServerParams::Ptr params, HttpFrontLimits limits, Poco::Logger& logger)
    : factory_(std::move(factory)), socket_(socket), port_(socket.address().port()), params_(std::move(params)),
      limits_(limits),
      busyCap_(limits.maxBusyPerUser > 0 ? limits.maxBusyPerUser : std::max(1, (limits.workers - reserveOf(limits)) / 2)),
      reserve_(reserveOf(limits)),
      largeBodies_(LargeBodyGate::Limits{}),
      logger_(logger),
      spoolBudget_(SpoolBudget::forFolder(limits.spoolBudget, limits.spoolFolder, logger)),
      replyBudget_(SharePool::create(limits.replyBuffer)),
      asideWaits_(SharePool::create({std::uint64_t(4 * limits.workers), std::uint64_t(busyCap_),
                                     std::uint64_t(std::max(1, limits.workers / 4))})),
      readBuffer_(64 * 1024),
      connectionShares_(ConnectionShares::create({std::size_t(std::max(1, limits.maxConnectionsPerAddress)),
                                                  std::size_t(std::max(0, limits.ownConnectionsPerLogin)),
                                                  std::size_t(std::max(0, limits.connectionsKeptForOthers))}))
{
    if (limits_.workers < 1)
        throw Poco::InvalidArgumentException("HTTP front needs at least one worker thread");
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epoll_ < 0 || wakeFd_ < 0) {
        const int err = errno;
        if (epoll_ >= 0)
            ::close(epoll_);
        if (wakeFd_ >= 0)
            ::close(wakeFd_);
        throw Poco::Net::NetException("HTTP front set-up failed", std::strerror(err));
    }
}

HttpFront::~HttpFront()
{
    stop();
    ::close(epoll_);
    ::close(wakeFd_);
}

void HttpFront::start()
{
    if (started_)
        return;
    rlimit files{};
    descriptorLimit_ = limits_.descriptorLimit > 0 ? limits_.descriptorLimit
                       : ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                           ? int(std::min<rlim_t>(files.rlim_cur, rlim_t(std::numeric_limits<int>::max())))
                           : 1024;
    descriptorReserve_ = limits_.descriptorReserve >= 0 ? limits_.descriptorReserve
                                                        : std::max(16, descriptorLimit_ / 16);
    try {
        if (!limits_.spoolFolder.empty())
            Poco::File(limits_.spoolFolder).createDirectories();
    } catch (const Poco::Exception& e) {
        logger_.warning("HTTP front: spool folder " + limits_.spoolFolder + ": " + e.displayText());
    }
    socket_.setBlocking(false);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = socket_.impl()->sockfd();
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, ev.data.fd, &ev) != 0)
        throw Poco::Net::NetException("HTTP front cannot watch its socket", std::strerror(errno));
    ev.data.fd = wakeFd_;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wakeFd_, &ev);
    started_ = true;
    front_ = std::thread([this] { frontLoop(); });
    // One thread per worker place; standby threads start as places are given back.
    std::lock_guard lock(mutex_);
    for (int i = 0; i < limits_.workers; ++i)
        startThreadLocked();
}

void HttpFront::stop()
{
    if (!started_ || stopping_.exchange(true))
        return;
    largeBodies_.stop(); // requests waiting for room are reset, their bodies unread
    wake();
    if (front_.joinable())
        front_.join();
    std::deque<Ready> ready;
    std::vector<Waiting> returned;
    {
        std::lock_guard lock(mutex_);
        ready.swap(ready_);
        returned.swap(returned_);
        for (auto& s : serving_) {
            try {
                s.shutdown(); // ends a read or write in progress on its worker
            } catch (...) {
            }
        }
    }
    // Nobody read these requests: the clients learn it now, not after their own time-outs.
    for (auto& r : ready) {
        resetQuietly(r.socket);
        release(r.host);
    }
    for (auto& w : returned) {
        w.socket.close();
        release(w.host);
    }
    readyChanged_.notify_all();
    // A parked worker may still start a thread until it sees the stop: join until none is left.
    for (;;) {
        std::list<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            workers.swap(workers_);
            retired_.clear();
        }
        if (workers.empty())
            break;
        for (auto& w : workers)
            if (w.joinable())
                w.join();
    }
}

int HttpFront::threads() const
{
    std::lock_guard lock(mutex_);
    return threads_;
}

int HttpFront::parkedOnDevices() const
{
    std::lock_guard lock(mutex_);
    return parked_;
}

void HttpFront::setExempt(std::function<bool(const Poco::Net::IPAddress&)> exempt)
{
    std::lock_guard lock(mutex_);
    exempt_ = std::move(exempt);
}

std::size_t HttpFront::openConnections() const
{
    std::lock_guard lock(mutex_);
    return total_;
}

std::size_t HttpFront::connectionsOf(const Poco::Net::IPAddress& host) const
{
    std::lock_guard lock(mutex_);
    const auto it = open_.find(host);
    return it == open_.end() ? 0 : std::size_t(std::max(it->second, 0));
}

std::size_t HttpFront::requestsWaitingForWorker() const
{
    std::lock_guard lock(mutex_);
    return ready_.size();
}

void HttpFront::wake()
{
    const uint64_t one = 1;
    (void)::write(wakeFd_, &one, sizeof one);
}

bool HttpFront::exemptLocked(const Poco::Net::IPAddress& host) const
{
    return exempt_ && exempt_(host);
}

void HttpFront::frontLoop()
{
    const int listenFd = socket_.impl()->sockfd();
    epoll_event events[64];
    clientMark_ = Clock::now();
    while (!stopping_.load()) {
        auto timeout = readAgain_.empty() ? kTurn : std::chrono::milliseconds(0);
        if (!pausedReads_.empty())
            timeout = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(pausedReads_.front().first - Clock::now()),
                                 std::chrono::milliseconds(0), timeout);
        const int n = ::epoll_wait(epoll_, events, 64, int(timeout.count()));
        // A turn takes its wait and a little work. A longer one is time the front did not run (its
        // process stopped or starved): it never counts against a client's pace.
        const auto turnNow = Clock::now();
        clientTime_ += std::min<Clock::duration>(turnNow - clientMark_, 2 * kTurn);
        clientMark_ = turnNow;
        resumeReads();
        if (!readAgain_.empty()) {
            std::vector<int> again;
            again.swap(readAgain_);
            for (int fd : again)
                if (!stopping_.load())
                    examine(fd);
        }
        if (n < 0 && errno != EINTR) {
            logger_.error(std::string("HTTP front: epoll_wait failed: ") + std::strerror(errno));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        for (int i = 0; i < n && !stopping_.load(); ++i) {
            const int fd = events[i].data.fd;
            if (fd == listenFd && listening_.load()) {
                continue; // taken every turn, below
            } else if (fd == wakeFd_) {
                uint64_t count = 0;
                (void)::read(wakeFd_, &count, sizeof count);
                takeBackReturned();
            } else if (closing_.count(fd) != 0) {
                drainClosing(fd);
            } else if (sending_.count(fd) != 0) {
                sendMore(fd);
            } else {
                // Woken by bytes alone (no end of the peer's sending): a short read took them all.
                examine(fd, (events[i].events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) == 0);
            }
        }
        // New connections are taken every turn, not only when the listening socket's turn comes:
        // behind a crowd whose thousands of connections are ready, that turn would come only
        // after all of theirs, and a new caller would wait in the listen queue meanwhile.
        if (!stopping_.load() && !draining_.load())
            acceptAll();
        else if (!stopping_.load() && listening_.load())
            stopListening();
        boundMemory();
        // The loop turns at least every 100 ms: a longer gap is time the front did not run.
        const auto turn = Clock::now();
        if (lastTurn_ != Clock::time_point{} && turn - lastTurn_ > kFrontLate)
            excuseLateness(turn - lastTurn_);
        lastTurn_ = turn;
        if (turn >= nextCount_) {
            // What the rest of the process holds (the database, devices, browsers, spool files).
            std::size_t open = 0;
            std::error_code error;
            for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
                 it.increment(error))
                ++open;
            const std::size_t held = descriptorsHeld();
            otherDescriptors_ = open > held ? open - held : 0;
            nextCount_ = turn + std::chrono::seconds(1);
        }
        if (draining_.load())
            refuseWhileDraining();
        if (turn >= nextSweep_) {
            if (callersChanged_->exchange(false))
                cutUnadmittedBodies();
            dropExpired();
            refuseOverdue();
            watchSending();
            nextSweep_ = Clock::now() + kTurn;
        }
        if (crowdLeft_.held(waiting_.size() + closing_.size() + sending_.size()))
            releaseFreeMemory();
    }
    answerUnreadAtStop();
    // Their replies are out: closed as after a linger (a reset could overtake a reply still on
    // its way).
    for (auto& [fd, c] : closing_) {
        (void)drain(fd, c);
        try {
            c.socket.close();
        } catch (...) {
        }
        closingEnds(c);
    }
    closing_.clear();
    for (auto& [fd, s] : sending_) {
        resetQuietly(s.socket);
        release(s.host);
    }
    sending_.clear();
}

void HttpFront::takeBackReturned()
{
    std::vector<Waiting> back;
    {
        std::lock_guard lock(mutex_);
        back.swap(returned_);
        if (!back.empty())
            frontIdle_.store(false); // their replies may go on waiting here (see drain)
    }
    for (auto& w : back)
        takeBack(w);
}

void HttpFront::acceptAll(bool all)
{
    // Connections whose workers finished since the turn began first: one whose answer its client
    // has read and that closes gives its address's place back before the client's next connection
    // is counted, however late in the turn the worker handed it over.
    takeBackReturned();
    const int listenFd = socket_.impl()->sockfd();
    bool shedForAccept = false;
    // A turn takes only a part of the reserve: a crowd that reconnects as fast as it is taken would
    // otherwise keep this loop going, while the connections the workers hand back (answered, each
    // holding its descriptor) wait for the next turn beyond the reach of shed(). The rest stay in
    // the listen queue for the next turn, which comes at once.
    const int most = std::clamp(descriptorReserve_ / 4, 1, kAcceptPerTurn);
    for (int taken = 0; all || taken < most; ++taken) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                --taken;
                continue;
            }
            if ((errno == EMFILE || errno == ENFILE) && !shedForAccept) {
                // Descriptors ran out all the same (others than the front took them): make room.
                shedForAccept = true;
                const std::size_t closed = shed(-1);
                logAtLimit(closed, 0);
                if (closed > 0) {
                    --taken;
                    continue;
                }
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors, most likely: give connections time to end.
                logger_.warning(std::string("HTTP front: accept failed: ") + std::strerror(errno));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return;
        }
        Waiting w;
        try {
            w.socket = Poco::Net::StreamSocket(new PacedSocketImpl(fd));
            w.host = plainAddress(w.socket.peerAddress().host()); // 127.0.0.1 on a socket bound to "::" too
            w.socket.setNoDelay(true);
        } catch (...) {
            continue; // the peer went away already; the socket closes with w
        }
        // The lowest free descriptor is given: one this high means every one below it is taken. Past
        // the held ones a lower one may be free while as many are open in all: they are counted too.
        if (fd >= descriptorLimit_ - descriptorReserve_ ||
            descriptorsHeld() + otherDescriptors_ >= std::size_t(descriptorLimit_ - descriptorReserve_)) {
            // An address that holds many connections already gets no more while descriptors are
            // short: its new connection is closed at once and displaces nobody, so a crowd that
            // reconnects as fast as it is closed costs an accept each and leaves the listen queue
            // short for everyone else.
            if (holdsMany(w.host)) {
                resetQuietly(w.socket);
                logAtLimit(0, 1);
                continue;
            }
            logAtLimit(shed(fd), 0);
        }
        bool logRefusal = false;
        const bool refused = !takeAddressPlace(w.host, logRefusal);
        if (refused) {
            const std::string reason = w.host.toString() + " holds " +
                                       std::to_string(limits_.maxConnectionsPerAddress) +
                                       " connections, refusing more";
            if (logRefusal)
                logger_.warning("HTTP front: " + reason);
            refuse(w, HTTPResponse::HTTP_TOO_MANY_REQUESTS, reason, false); // as the WebSocket hub's own cap
            continue;
        }
        w.since = Clock::now();
        w.deadline = w.since + std::chrono::microseconds(limits_.headTimeout.totalMicroseconds());
        admit(w); // the request may have come with the connection
    }
}

bool HttpFront::takeAddressPlace(const Poco::Net::IPAddress& host, bool& logRefusal)
{
    std::lock_guard lock(mutex_);
    const bool capped = !loopbackAddress(host) && !exemptLocked(host);
    int& count = open_[host];
    // Those in their logins' own places are not the address's.
    if (capped && count - int(connectionShares_->ownAt(host)) >= limits_.maxConnectionsPerAddress) {
        if (count == 0)
            open_.erase(host);
        logRefusal = firstRefusalInAWhileLocked(host);
        return false;
    }
    ++count;
    ++total_;
    return true;
}

bool HttpFront::firstRefusalInAWhileLocked(const Poco::Net::IPAddress& host)
{
    const auto now = Clock::now();
    if (refusedLogged_.size() >= 1024) // many refused addresses: forget the old ones
        std::erase_if(refusedLogged_, [&](const auto& entry) { return now - entry.second >= std::chrono::minutes(1); });
    if (refusedLogged_.size() >= 4096)
        refusedLogged_.clear(); // it only spaces out log lines
    auto& last = refusedLogged_[host];
    if (last != Clock::time_point{} && now - last < std::chrono::minutes(1))
        return false;
    last = now;
    return true;
}

void HttpFront::admit(Waiting& waiting)
{
    const int fd = waiting.socket.impl()->sockfd();
    addWaiting(waiting);
    // Only the waiting room holds the connection now (see dispatch).
    waiting.socket = Poco::Net::StreamSocket();
    examine(fd);
}

void HttpFront::addWaiting(Waiting& waiting)
{
    const int fd = waiting.socket.impl()->sockfd();
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET; // woken by new bytes, not by bytes already seen
    ev.data.fd = fd;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) {
        Poco::Net::StreamSocket socket = waiting.socket;
        socket.close();
        release(waiting.host);
        return;
    }
    if (!waiting.in)
        waiting.in = newIncoming();
    waiting.inMemory = 0;
    noteHeld(waiting);
    if (waiting.since == Clock::time_point{})
        waiting.since = Clock::now();
    waiting_.emplace(fd, std::move(waiting)); // its socket stays referenced: sockets copy on a move
}

void HttpFront::removeWaiting(int fd)
{
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    const auto it = waiting_.find(fd);
    if (it == waiting_.end())
        return;
    heldInMemory_ -= std::min(heldInMemory_, it->second.inMemory);
    waiting_.erase(it);
}

bool HttpFront::pauseSmallReads(int fd, std::size_t got, Clock::time_point& lastSmallRead, bool& paused)
{
    if (got == 0 || got >= kTrickleBytes)
        return false;
    const auto now = Clock::now();
    const bool trickles = lastSmallRead != Clock::time_point{} && now - lastSmallRead < 2 * kTricklePause;
    lastSmallRead = now;
    if (!trickles)
        return false;
    if (!watchReads(fd, false))
        return false;
    paused = true;
    pausedReads_.emplace_back(now + kTricklePause, fd);
    return true;
}

void HttpFront::resumeReads()
{
    const auto now = Clock::now();
    while (!pausedReads_.empty() && pausedReads_.front().first <= now) {
        const int fd = pausedReads_.front().second;
        pausedReads_.pop_front();
        // Gone meanwhile, its descriptor perhaps another connection's now: that one is not paused.
        bool* paused = nullptr;
        if (auto w = waiting_.find(fd); w != waiting_.end())
            paused = &w->second.paused;
        else if (auto c = closing_.find(fd); c != closing_.end())
            paused = &c->second.paused;
        if (!paused || !*paused)
            continue;
        *paused = false;
        if (auto w = waiting_.find(fd); w != waiting_.end() && w->second.heldBack)
            continue; // read again once memory is free (releaseHeldBack)
        // What came meanwhile wakes the loop at once: the watch sees the socket readable.
        watchReads(fd, true);
    }
}

bool HttpFront::watchReads(int fd, bool reads)
{
    epoll_event ev{};
    ev.events = reads ? EPOLLIN | EPOLLRDHUP | EPOLLET : 0;
    ev.data.fd = fd;
    return ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &ev) == 0;
}

void HttpFront::dropExpired()
{
    const auto now = Clock::now();
    std::vector<int> expired;
    std::vector<int> tooSlow;
    for (const auto& [fd, w] : waiting_) {
        if (now >= w.deadline)
            expired.push_back(fd);
        else if (!w.stranger && w.in && w.in->inBody() && clientTime_ - w.lastRead >= w.pace.nextWait())
            tooSlow.push_back(fd);
    }
    for (int fd : tooSlow)
        cutSlowBody(fd);
    const std::string seconds = std::to_string(limits_.headTimeout.totalMilliseconds() / 1000);
    for (int fd : expired) {
        Waiting w = std::move(waiting_.at(fd));
        removeWaiting(fd);
        if (w.in && w.in->inBody()) {
            // A stranger's request is timed as a whole: its body did not come in time.
            refuse(w, HTTPResponse::HTTP_REQUEST_TIMEOUT, "the request did not arrive within " + seconds + " s");
        } else if (w.in && w.in->received() > 0) {
            // Part of a head came: the client learns why nothing more comes.
            refuse(w, HTTPResponse::HTTP_REQUEST_TIMEOUT, "the request head did not arrive within " + seconds + " s");
        } else {
            w.socket.close(); // nothing unread: an ordinary close
            release(w.host);
        }
    }
    std::vector<int> lingered;
    for (const auto& [fd, c] : closing_)
        if (now >= c.deadline)
            lingered.push_back(fd);
    for (int fd : lingered)
        endClosing(fd);
}

void HttpFront::excuseLateness(Clock::duration gap)
{
    for (auto& [fd, w] : waiting_)
        if (w.deadline != Clock::time_point::max())
            w.deadline += gap;
    std::lock_guard lock(mutex_);
    for (auto& r : ready_)
        r.waitEnds += gap;
}

void HttpFront::release(const Poco::Net::IPAddress& host)
{
    (void)leaveAddress(host);
    releaseTotal();
}

bool HttpFront::leaveAddress(const Poco::Net::IPAddress& host)
{
    std::lock_guard lock(mutex_);
    auto it = open_.find(host);
    if (it != open_.end() && --it->second <= 0)
        open_.erase(it);
    return !loopbackAddress(host) && !exemptLocked(host);
}

void HttpFront::releaseTotal()
{
    std::lock_guard lock(mutex_);
    if (total_ > 0)
        --total_;
}

} // namespace tvq
