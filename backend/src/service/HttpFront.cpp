#include "service/HttpFront.h"

#include "service/Cors.h"
#include "core/WorkerPlace.h"
#include "service/RequestChecks.h"
#include "service/PacedSocket.h"
#include "service/RequestHead.h"

#include <Poco/JSON/Object.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPServerRequestImpl.h>
#include <Poco/Net/HTTPServerResponseImpl.h>
#include <Poco/Net/HTTPServerSession.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/StreamSocketImpl.h>
#include <Poco/File.h>
#include <Poco/String.h>
#include <Poco/Timestamp.h>

#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace tvq {

namespace {

using Poco::Net::HTTPResponse;

// The library's server session, telling whether it already holds bytes of a next request.
class ServerSession : public Poco::Net::HTTPServerSession {
public:
    using HTTPServerSession::HTTPServerSession;
    int pending() const { return buffered(); }
};

// Closes with a reset: the client learns at once that nothing more will be read or sent, and
// the connection's buffers are freed now rather than after a last send times out.
void resetQuietly(Poco::Net::StreamSocket& socket)
{
    try {
        socket.setLinger(true, 0);
    } catch (...) {
    }
    try {
        socket.close();
    } catch (...) {
    }
}

// Whether the handler reads a request body of any size whole (the REST API), so its large
// bodies wait at the gate; every other handler reads at most a small bounded part.
bool readsLargeBodies(const Poco::Net::HTTPRequestHandler* handler)
{
    if (const auto* cors = dynamic_cast<const CorsWrapper*>(handler))
        handler = cors->inner();
    return dynamic_cast<const ReadsLargeBodies*>(handler) != nullptr;
}

// The WebSocket hub's own handler (the factory gives it unwrapped) for an upgrade of "/ws": it
// takes the connection over and runs it on the hub's threads.
bool handsOverToHub(const Poco::Net::HTTPServerRequest& request, const Poco::Net::HTTPRequestHandler* handler)
{
    const std::string& uri = request.getURI();
    const std::string path = uri.substr(0, uri.find('?'));
    return (path == "/ws" || path == "/ws/") && isWebSocketUpgrade(request) &&
           dynamic_cast<const CorsWrapper*>(handler) == nullptr;
}

// 408 with the reason as the API gives its errors; sent without waiting, the connection closes.
std::string bodyTimeoutReply(const TransferPace::Limits& pace)
{
    Poco::JSON::Object error;
    error.set("ok", false);
    error.set("error", "the request body did not arrive in time (at least " +
                           std::to_string(pace.minBytesPerSecond) + " bytes/s after " +
                           std::to_string(pace.grace.count() / 1000) + " s, no pause over " +
                           std::to_string(pace.gap.count() / 1000) + " s)");
    std::ostringstream body;
    error.stringify(body);
    HTTPResponse response(Poco::Net::HTTPMessage::HTTP_1_1, HTTPResponse::HTTP_REQUEST_TIMEOUT);
    response.setContentType("application/json; charset=utf-8");
    response.set("Cache-Control", "no-store");
    response.setContentLength(std::streamsize(body.str().size()));
    response.setKeepAlive(false);
    std::ostringstream text;
    response.write(text);
    return text.str() + body.str();
}

void sendErrorResponse(Poco::Net::HTTPServerSession& session, HTTPResponse::HTTPStatus status)
{
    Poco::Net::HTTPServerResponseImpl response(session);
    response.setVersion(Poco::Net::HTTPMessage::HTTP_1_1);
    response.setStatusAndReason(status);
    response.setKeepAlive(false);
    response.send();
    session.setKeepAlive(false);
}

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
// What the front reads of one connection in one turn of its loop; the rest waits for the next
// turn, so that a fast sender does not keep the others waiting.
constexpr std::size_t kReadPerTurn = 1024 * 1024;
// The front's loop waits this long for events at most; its sweep runs as often.
constexpr auto kTurn = std::chrono::milliseconds(100);
// A connection this young is closed to make descriptors free only when no older one is left: a
// new caller's head is on its way.
constexpr auto kShedYoung = std::chrono::seconds(1);
// Connections refused past their address's cap, read at once after their 429; past that,
// further ones close at once. They hold no place of their address, so without this one address
// could open them without end. Well inside the descriptors kept for the front.
constexpr std::size_t kMaxClosingUncounted = 256;
// A read of fewer bytes than this, of a request still timed as a whole (a head, a stranger's
// request), that follows another such read within twice the pause, pauses the connection's reads
// for the pause. A client that sends its request in one go, or in a few large pieces, never waits.
constexpr std::size_t kTrickleBytes = 512;
constexpr auto kTricklePause = std::chrono::milliseconds(500);
// While descriptors are short, a new connection of an address that holds this many is closed at
// once (a browser opens about six to a site).
constexpr int kManyAtTheLimit = 8;
// Connections taken from the listen queue in one turn at most (fewer with a small reserve).
constexpr int kAcceptPerTurn = 256;
// A turn of the front's loop that came this much later than its 100 ms wait is the process's own
// lateness: it is not counted in any request's wait for a worker.
constexpr auto kFrontLate = std::chrono::seconds(1);

// A whole refusal with the reason as the API gives its errors; Retry-After on 503 and 429.
std::string refusalText(int status, const std::string& reason)
{
    Poco::JSON::Object error;
    error.set("ok", false);
    error.set("error", reason);
    std::ostringstream body;
    error.stringify(body);
    HTTPResponse response(Poco::Net::HTTPMessage::HTTP_1_1, HTTPResponse::HTTPStatus(status));
    response.setContentType("application/json; charset=utf-8");
    response.set("Cache-Control", "no-store");
    if (status == HTTPResponse::HTTP_SERVICE_UNAVAILABLE || status == HTTPResponse::HTTP_TOO_MANY_REQUESTS)
        response.set("Retry-After", "5");
    response.setContentLength(std::streamsize(body.str().size()));
    response.setKeepAlive(false);
    std::ostringstream text;
    response.write(text);
    return text.str() + body.str();
}

// A request whose body is not taken: the reason as the API gives its errors. The connection
// closes after it; the front reads and drops the rest of the body meanwhile (closeAfterReply),
// so that the client, still sending, gets the answer instead of a reset connection.
void refuseBody(Poco::Net::HTTPServerSession& session, Poco::Net::HTTPServerResponse& response,
                const std::string& reason)
{
    session.setKeepAlive(false);
    Poco::JSON::Object error;
    error.set("ok", false);
    error.set("error", reason);
    std::ostringstream text;
    error.stringify(text);
    const std::string body = text.str();
    response.setStatusAndReason(HTTPResponse::HTTP_SERVICE_UNAVAILABLE);
    response.setContentType("application/json; charset=utf-8");
    response.set("Cache-Control", "no-store");
    response.set("Retry-After", "5");
    response.setKeepAlive(false);
    response.setContentLength(std::streamsize(body.size()));
    std::ostream& out = response.send();
    out << body;
    out.flush();
}

} // namespace

HttpFront::HttpFront(Poco::Net::HTTPRequestHandlerFactory::Ptr factory, const Poco::Net::ServerSocket& socket,
                     Poco::Net::HTTPServerParams::Ptr params, HttpFrontLimits limits, Poco::Logger& logger)
    : factory_(std::move(factory)), socket_(socket), params_(std::move(params)), limits_(limits),
      busyCap_(limits.maxBusyPerAddress > 0 ? limits.maxBusyPerAddress : std::max(1, limits.workers * 3 / 4)),
      reserve_(limits.reserve >= 0 ? std::min(limits.reserve, limits.workers - 1) : limits.workers / 4),
      largeBodies_(LargeBodyGate::Limits{}),
      logger_(logger),
      readBuffer_(64 * 1024)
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

// ---- the waiting room (front thread) ----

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
            if (fd == listenFd) {
                continue; // taken every turn, below
            } else if (fd == wakeFd_) {
                uint64_t count = 0;
                (void)::read(wakeFd_, &count, sizeof count);
                std::vector<Waiting> back;
                {
                    std::lock_guard lock(mutex_);
                    back.swap(returned_);
                }
                for (auto& w : back) {
                    if (w.closing)
                        closeAfterReply(std::move(w.socket), w.host, true, w.bodyLeft);
                    else
                        admit(w); // a next request may be there already, or in what came with the last
                }
            } else if (closing_.count(fd) != 0) {
                drainClosing(fd);
            } else {
                // Woken by bytes alone (no end of the peer's sending): a short read took them all.
                examine(fd, (events[i].events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) == 0);
            }
        }
        // New connections are taken every turn, not only when the listening socket's turn comes:
        // behind a crowd whose thousands of connections are ready, that turn would come only
        // after all of theirs, and a new caller would wait in the listen queue meanwhile.
        if (!stopping_.load())
            acceptAll();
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
        if (turn >= nextSweep_) {
            dropExpired();
            refuseOverdue();
            nextSweep_ = Clock::now() + kTurn;
        }
    }
    for (auto& [fd, w] : waiting_) {
        resetQuietly(w.socket);
        release(w.host);
    }
    waiting_.clear();
    for (auto& [fd, c] : closing_) {
        resetQuietly(c.socket);
        if (c.counted)
            release(c.host);
    }
    closing_.clear();
    closingUncounted_ = 0;
}

void HttpFront::acceptAll()
{
    const int listenFd = socket_.impl()->sockfd();
    bool shedForAccept = false;
    // A turn takes only a part of the reserve: a crowd that reconnects as fast as it is taken would
    // otherwise keep this loop going, while the connections the workers hand back (answered, each
    // holding its descriptor) wait for the next turn beyond the reach of shed(). The rest stay in
    // the listen queue for the next turn, which comes at once.
    const int most = std::clamp(descriptorReserve_ / 4, 1, kAcceptPerTurn);
    for (int taken = 0; taken < most; ++taken) {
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
            w.host = w.socket.peerAddress().host();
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
        bool refused = false;
        bool logRefusal = false;
        {
            std::lock_guard lock(mutex_);
            const bool capped = !w.host.isLoopback() && !exemptLocked(w.host);
            int& count = open_[w.host];
            if (capped && count >= limits_.maxConnectionsPerAddress) {
                refused = true;
                if (count == 0)
                    open_.erase(w.host);
                const auto now = Clock::now();
                if (refusedLogged_.size() >= 1024) // many refused addresses: forget the old ones
                    std::erase_if(refusedLogged_, [&](const auto& entry) {
                        return now - entry.second >= std::chrono::minutes(1);
                    });
                if (refusedLogged_.size() >= 4096)
                    refusedLogged_.clear(); // it only spaces out log lines
                auto& last = refusedLogged_[w.host];
                if (last == Clock::time_point{} || now - last >= std::chrono::minutes(1)) {
                    last = now;
                    logRefusal = true;
                }
            } else {
                ++count;
                ++total_;
            }
        }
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
    if (waiting.since == Clock::time_point{})
        waiting.since = Clock::now();
    waiting_.emplace(fd, waiting);
}

std::shared_ptr<IncomingRequest> HttpFront::newIncoming() const
{
    return std::make_shared<IncomingRequest>(limits_.maxHeadBytes, limits_.bodyInMemory, limits_.spoolFolder);
}

bool HttpFront::knownCaller(const Poco::Net::HTTPRequest& head, const Poco::Net::IPAddress& host) const
{
    if (knownCaller_) {
        try {
            return knownCaller_(head, host);
        } catch (...) {
            return false;
        }
    }
    return true; // a front that knows no sessions: nobody is a stranger
}

void HttpFront::removeWaiting(int fd)
{
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    waiting_.erase(fd);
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
            const std::size_t asked = std::min(readBuffer_.size(), share);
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
            at += used;
            if (inBody)
                toBody += used;
            if (event == IncomingRequest::Event::HeadWhole)
                event = beginBody(w);
            switch (event) {
            case IncomingRequest::Event::More:
                continue;
            case IncomingRequest::Event::Whole:
            case IncomingRequest::Event::TooLarge:
                complete(fd, w, event, std::string(data + at, size - at));
                return;
            case IncomingRequest::Event::HeadTooLarge: {
                Waiting done = std::move(w);
                removeWaiting(fd);
                refuse(done, HTTPResponse::HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE,
                       "the request head is larger than " + std::to_string(limits_.maxHeadBytes) + " bytes");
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

bool HttpFront::pauseSmallReads(int fd, std::size_t got, Clock::time_point& lastSmallRead, bool& paused)
{
    if (got == 0 || got >= kTrickleBytes)
        return false;
    const auto now = Clock::now();
    const bool trickles = lastSmallRead != Clock::time_point{} && now - lastSmallRead < 2 * kTricklePause;
    lastSmallRead = now;
    if (!trickles)
        return false;
    epoll_event ev{};
    ev.data.fd = fd; // no events asked: only a hang-up or an error still wakes the loop
    if (::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &ev) != 0)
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
        // What came meanwhile wakes the loop at once: the watch sees the socket readable.
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
        ev.data.fd = fd;
        ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &ev);
    }
}

IncomingRequest::Event HttpFront::beginBody(Waiting& w)
{
    const Poco::Net::HTTPRequest* head = w.in->head();
    w.stranger = !(head && knownCaller(*head, w.host));
    // A stranger's request stays timed as a whole (its head's deadline); a known caller's body
    // keeps the pace instead, counted from now.
    if (!w.stranger)
        w.deadline = Clock::time_point::max();
    w.pace = TransferPace(limits_.bodyPace);
    w.lastRead = clientTime_;
    const IncomingRequest::Event event =
        w.in->startBody(w.stranger ? limits_.strangerBodyBytes : limits_.maxBodyBytes);
    if (event == IncomingRequest::Event::More && head &&
        Poco::icompare(head->get("Expect", ""), "100-continue") == 0) {
        // The client waits for this before it sends the body the front is about to read.
        static const std::string goOn = "HTTP/1.1 100 Continue\r\n\r\n";
        (void)::send(w.socket.impl()->sockfd(), goOn.data(), goOn.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    return event;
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
    Waiting done = std::move(w);
    removeWaiting(fd);
    done.in.reset();
    dispatch(done);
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
        if (!c.host.isLoopback())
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
        if (!c.counted)
            --closingUncounted_;
        resetQuietly(c.socket);
        if (c.counted)
            release(c.host);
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
        if (fd == keep || w.host.isLoopback())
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
    if (host.isLoopback())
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

void HttpFront::refuse(Waiting& waiting, int status, const std::string& reason, bool counted)
{
    try {
        const std::string bytes = refusalText(status, reason);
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
    if ((counted || closingUncounted_ < kMaxClosingUncounted) && drain(fd, closing)) {
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
        ev.data.fd = fd;
        if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) == 0) {
            closing_.emplace(fd, std::move(closing));
            if (!counted)
                ++closingUncounted_;
            return;
        }
    }
    try {
        socket.close();
    } catch (...) {
    }
    if (counted)
        release(host);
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
    if (!closing.counted)
        --closingUncounted_;
    // What came since the last read would turn the close into a reset that may overtake the end
    // of the reply still on its way: it is read first (within what the connection may still send).
    (void)drain(fd, closing);
    try {
        closing.socket.close();
    } catch (...) {
    }
    if (closing.counted)
        release(closing.host);
}

void HttpFront::dispatch(Waiting& waiting)
{
    {
        std::lock_guard lock(mutex_);
        ready_.push_back(Ready{waiting.socket, waiting.host, Clock::now() + limits_.readyWait});
        // The front lets go of the connection before a worker can take it, so the worker
        // holds the last reference and frees it. A release by the front after the worker
        // finished would free it here, ordered after the worker's use only by the socket's
        // reference count inside the POCO library, which the race checker cannot see.
        waiting.socket = Poco::Net::StreamSocket();
    }
    // One idle worker is enough: if it cannot take this request (its address holds its share),
    // no other could either until a worker finishes, and that wakes one again.
    readyChanged_.notify_one();
}

void HttpFront::refuseOverdue()
{
    std::vector<Ready> overdue;
    {
        std::lock_guard lock(mutex_);
        // In line by the end of their wait: each was added with the same wait, and a late front
        // moves every end alike.
        const auto now = Clock::now();
        while (!ready_.empty() && now >= ready_.front().waitEnds) {
            overdue.push_back(std::move(ready_.front()));
            ready_.pop_front();
        }
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limits_.readyWait).count();
    for (auto& r : overdue) {
        Waiting w;
        w.socket = std::move(r.socket);
        w.host = r.host;
        refuse(w, HTTPResponse::HTTP_SERVICE_UNAVAILABLE,
               "busy: no worker was free for this request within " + std::to_string(seconds) + " s");
    }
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
    std::lock_guard lock(mutex_);
    auto it = open_.find(host);
    if (it != open_.end() && --it->second <= 0)
        open_.erase(it);
    if (total_ > 0)
        --total_;
}

// ---- workers ----

bool HttpFront::takeReady(Ready& out)
{
    std::unique_lock lock(mutex_);
    bool idleAWhile = false;
    for (;;) {
        if (stopping_.load())
            return false;
        for (auto it = ready_.begin(); active_ < limits_.workers && it != ready_.end(); ++it) {
            auto busy = busy_.find(it->host);
            const int held = busy == busy_.end() ? 0 : busy->second;
            const bool exempt = exemptLocked(it->host);
            if (held >= busyCap_ && !exempt)
                continue; // this address has its share of workers; serve the others first
            if (held > 0 && !exempt && !it->host.isLoopback() && limits_.workers - active_ <= reserve_)
                continue; // the last free workers are kept for loopback and for addresses holding none
            out = std::move(*it);
            ready_.erase(it);
            ++busy_[out.host];
            ++active_;
            serving_.push_back(out.socket);
            return true;
        }
        // A standby thread that no place needs ends after a while idle; the next one started joins it.
        if (idleAWhile && unparkedLocked() > limits_.workers) {
            --threads_;
            retired_.push_back(std::this_thread::get_id());
            return false;
        }
        idleAWhile = readyChanged_.wait_for(lock, limits_.idleThreadEnds) == std::cv_status::timeout;
    }
}

void HttpFront::startThreadLocked()
{
    joinRetiredLocked();
    workers_.emplace_back([this] { workerLoop(); });
    ++threads_;
}

void HttpFront::joinRetiredLocked()
{
    // A retired thread has left the lock for good: it only returns from its loop.
    for (const auto id : retired_) {
        auto it = std::find_if(workers_.begin(), workers_.end(),
                               [id](const std::thread& t) { return t.get_id() == id; });
        if (it != workers_.end()) {
            it->join();
            workers_.erase(it);
        }
    }
    retired_.clear();
}

bool HttpFront::placeGivenLocked(const Poco::Net::IPAddress& host, int& count)
{
    // Every place must keep a thread that can take it: the giver's is spoken for until it returns.
    if (!stopping_.load() && unparkedLocked() - 1 < limits_.workers) {
        try {
            startThreadLocked();
        } catch (const std::system_error&) {
            return false; // no thread to be had: the worker keeps its place and waits as it is
        }
    }
    ++count;
    --active_;
    auto busy = busy_.find(host);
    if (busy != busy_.end() && --busy->second <= 0)
        busy_.erase(busy);
    return true;
}

void HttpFront::placeRetakenLocked(const Poco::Net::IPAddress& host, int& count)
{
    --count;
    ++active_;
    ++busy_[host];
}

bool HttpFront::stallBegins(const Poco::Net::IPAddress& host)
{
    {
        std::lock_guard lock(mutex_);
        if (stalled_ >= limits_.workers || !placeGivenLocked(host, stalled_))
            return false;
    }
    readyChanged_.notify_one();
    return true;
}

void HttpFront::stallEnds(const Poco::Net::IPAddress& host)
{
    std::lock_guard lock(mutex_);
    placeRetakenLocked(host, stalled_);
}

// The place of the thread serving a connection, given back while it waits on a device.
class HttpFront::ServedPlace : public WorkerPlace {
public:
    ServedPlace(HttpFront& front, const Poco::Net::IPAddress& host) : front_(front), host_(host) {}
    bool release() override { return front_.parkBegins(host_); }
    void retake() override { front_.parkEnds(host_); }

private:
    HttpFront& front_;
    const Poco::Net::IPAddress host_;
};

bool HttpFront::parkBegins(const Poco::Net::IPAddress& host)
{
    {
        std::lock_guard lock(mutex_);
        if (!placeGivenLocked(host, parked_))
            return false;
    }
    readyChanged_.notify_one();
    return true;
}

void HttpFront::parkEnds(const Poco::Net::IPAddress& host)
{
    std::lock_guard lock(mutex_);
    placeRetakenLocked(host, parked_);
}

void HttpFront::workerLoop()
{
    Ready ready;
    while (takeReady(ready)) {
        // Only the address of the connection is kept, never a copy: once the connection goes back
        // to the waiting room the worker must hold no reference to it, or the last release (and
        // the close) could fall to the worker after the front used it, ordered only by the POCO
        // reference count, which the race checker cannot see.
        const Poco::Net::SocketImpl* const socket = ready.socket.impl();
        const Poco::Net::IPAddress host = ready.host;
        bool finished = false;
        try {
            serve(ready, finished);
        } catch (...) {
        }
        if (!finished)
            finishServing(socket, host);
        readyChanged_.notify_one(); // a request of this address may have waited for the slot
        ready = Ready{};
    }
}

void HttpFront::finishServing(const Poco::Net::SocketImpl* socket, const Poco::Net::IPAddress& host)
{
    std::lock_guard lock(mutex_);
    auto busy = busy_.find(host);
    if (busy != busy_.end() && --busy->second <= 0)
        busy_.erase(busy);
    --active_;
    auto it = std::find_if(serving_.begin(), serving_.end(),
                           [&](const Poco::Net::StreamSocket& s) { return s.impl() == socket; });
    if (it != serving_.end())
        serving_.erase(it);
}

void HttpFront::serve(Ready& ready, bool& finished)
{
    const Poco::Net::SocketImpl* const key = ready.socket.impl();
    const Poco::Net::IPAddress host = ready.host;
    ServedPlace place(*this, host);
    const WorkerPlace::Scope placeOfThisThread(place);
    bool keep = false;
    bool linger = false; // closed by the front once the client has read the reply
    std::size_t bodyLeft = 0; // of a body not read, still to come: read and dropped a while
    Poco::Net::StreamSocket socket;
    {
        // Accepted by this front, so always paced; a plain socket (never here) would run unpaced.
        auto* paced = dynamic_cast<PacedSocketImpl*>(ready.socket.impl());
        ServerSession session(ready.socket, params_);
        ready.socket = Poco::Net::StreamSocket();
        const auto cut = [&paced] { return paced ? paced->cut() : PacedSocketImpl::Cut::None; };
        const std::string server = params_->getSoftwareVersion();
        bool gateStopped = false;
        while (!stopping_.load() && session.hasMoreRequests()) {
            if (paced)
                paced->startRequest(limits_.bodyPace, limits_.replyPace,
                                    {[this, host] { return stallBegins(host); }, [this, host] { stallEnds(host); }});
            try {
                Poco::Net::HTTPServerResponseImpl response(session);
                FrontRequest request(response, session, params_);
                bodyLeft = 0;
                response.setDate(Poco::Timestamp());
                response.setVersion(request.getVersion());
                response.setKeepAlive(params_->getKeepAlive() && request.getKeepAlive() && session.canKeepAlive());
                if (!server.empty())
                    response.set("Server", server);
                try {
                    std::unique_ptr<Poco::Net::HTTPRequestHandler> handler(factory_->createRequestHandler(request));
                    LargeBodyGate::Pass pass;
                    std::string refusal;
                    // Only a handler that takes large bodies waits for the gate, and only after the
                    // factory admitted the caller: a refusal or a login never holds bytes of it.
                    if (handler && readsLargeBodies(handler.get()) && LargeBodyGate::isLarge(request) &&
                        !(pass = largeBodies_.enter(LargeBodyGate::entryBytes(request), refusal))) {
                        if (stopping_.load()) {
                            gateStopped = true; // its body was never read: reset below
                            break;
                        }
                        refuseBody(session, response, refusal);
                    } else if (handler) {
                        if (pass && request.getChunkedTransferEncoding()) // holds its bytes as they come
                            request.meterBody([&pass](std::uint64_t bytes) {
                                std::string why;
                                if (!pass.cover(bytes, why))
                                    throw BodyRoomRanOut(why);
                            });
                        if (paced && handsOverToHub(request, handler.get())) {
                            // The hub runs the connection with its own bounds, reading what came
                            // after the request first.
                            paced->endDelivery();
                            paced->stopPacing();
                            paced = nullptr;
                        }
                        // An "Expect: 100-continue" was answered by the front when it read the body.
                        handler->handleRequest(request, response);
                        session.setKeepAlive(params_->getKeepAlive() && response.getKeepAlive() &&
                                             session.canKeepAlive());
                    } else {
                        sendErrorResponse(session, HTTPResponse::HTTP_NOT_IMPLEMENTED);
                    }
                } catch (const Poco::Exception&) {
                    if (!response.sent()) {
                        try {
                            sendErrorResponse(session, HTTPResponse::HTTP_INTERNAL_SERVER_ERROR);
                        } catch (...) {
                        }
                    }
                    throw;
                }
            } catch (const Poco::Net::NoMessageException&) {
                break;
            } catch (const Poco::Net::MessageException&) {
                if (cut() != PacedSocketImpl::Cut::None)
                    break;
                try {
                    sendErrorResponse(session, HTTPResponse::HTTP_BAD_REQUEST);
                } catch (...) {
                }
                break;
            } catch (const Poco::Exception& e) {
                if (!session.networkException()) {
                    try {
                        logger_.warning("HTTP request failed: " + e.displayText());
                    } catch (...) {
                    }
                }
                break;
            } catch (const std::exception& e) {
                try {
                    logger_.warning(std::string("HTTP request failed: ") + e.what());
                } catch (...) {
                }
                break;
            }
            if (cut() != PacedSocketImpl::Cut::None)
                break;
            if (!session.socket().impl()->initialized())
                break; // a WebSocket took the connection over
            // The next request, if any, is the front's to read: what came of it waits in the carry.
            keep = session.getKeepAlive() && !stopping_.load();
            break;
        }
        // A body the front did not read whole may still come: the connection ends after the
        // answer, and its sender, who may read the answer only once it sent all, is read a while.
        if (paced && !paced->requestWhole()) {
            keep = false;
            bodyLeft = paced->bodyUnread();
        }
        const PacedSocketImpl::Cut ended = cut();
        if (ended != PacedSocketImpl::Cut::None) {
            keep = false;
            bodyLeft = 0; // a body too slow is not waited for again
            endCut(*paced, host);
            linger = ended == PacedSocketImpl::Cut::RequestTooSlow; // its 408 is read first
        } else if (gateStopped) {
            keep = false;
            Poco::Net::StreamSocket s = session.socket();
            resetQuietly(s);
        } else if (!keep && session.socket().impl()->initialized()) {
            linger = !stopping_.load(); // no WebSocket took the connection over: it ends here
        }
        if (paced) {
            paced->endDelivery();
            paced->stopPacing();
        }
        if (keep || linger)
            socket = session.detachSocket();
    } // the session closes the connection unless it was detached
    finishServing(key, host);
    finished = true;
    if (keep || linger)
        giveBack(std::move(socket), host, linger, linger ? bodyLeft : 0);
    else
        release(host);
}

void HttpFront::endCut(PacedSocketImpl& paced, const Poco::Net::IPAddress& host)
{
    if (paced.cut() == PacedSocketImpl::Cut::RequestTooSlow) {
        try {
            logger_.warning("HTTP front: request body from " + host.toString() + " came too slowly (" +
                            paced.requestPace().progressText(-1) + "), cut with 408");
        } catch (...) {
        }
        if (!paced.replyStarted())
            paced.sendNow(bodyTimeoutReply(limits_.bodyPace));
        try {
            paced.shutdownSend();
        } catch (...) {
        }
        return; // closed by the session
    }
    try {
        if (paced.cut() == PacedSocketImpl::Cut::ReplyBroken)
            logger_.warning("HTTP front: reply to " + host.toString() + " broken off after " +
                            std::to_string(paced.replyPace().bytes()) + " bytes, connection reset");
        else
            logger_.warning("HTTP front: reply to " + host.toString() + " not read (" +
                            paced.replyPace().progressText(-1) + "), ended");
    } catch (...) {
    }
    try {
        paced.setLinger(true, 0); // what is left unsent goes now, not after a last send times out
    } catch (...) {
    }
}

void HttpFront::giveBack(Poco::Net::StreamSocket socket, const Poco::Net::IPAddress& host, bool closing,
                         std::size_t bodyLeft)
{
    {
        std::lock_guard lock(mutex_);
        if (!stopping_.load()) {
            Waiting w;
            w.socket = std::move(socket);
            w.host = host;
            w.keptAlive = true;
            w.closing = closing;
            w.bodyLeft = bodyLeft;
            w.deadline = Clock::now() + std::chrono::microseconds(params_->getKeepAliveTimeout().totalMicroseconds());
            returned_.push_back(std::move(w));
            wake();
            return;
        }
    }
    socket.close();
    release(host);
}

} // namespace tvq
