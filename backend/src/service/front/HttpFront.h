#pragma once
// The service's HTTP server. A connection waits in one waiting room, on one thread, until its
// request is whole, head and body; only then does a worker take it and run the HTTP library's
// handling over the bytes read, so an idle or slow client holds no worker. Its parts, as a request
// flows: HttpFront.cpp accepts and keeps the waiting room, HttpFrontReading.cpp reads a request
// (framing, spooling, who sends it), HttpFrontWorkers.cpp hands it to a worker and takes the
// connection back, HttpFrontSending.cpp sends what of a reply waits once its worker is done,
// HttpFrontClosing.cpp refuses, lingers before a close and sheds connections near
// the descriptor limit. Every bound is in HttpFrontLimits.

#include "core/CrowdLeft.h"
#include "core/SharePool.h"
#include "core/TransferPace.h"
#include "service/front/ConnectionShares.h"
#include "service/front/HttpFrontIncoming.h"
#include "service/front/LargeBodyGate.h"
#include "service/front/SpoolBudget.h"
#include "service/front/WorkerUser.h"
#include "service/sessions/Caller.h"

#include <Poco/Logger.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Timespan.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tvq {

class PacedSocketImpl;

struct HttpFrontLimits {
    int workers = 16;            // threads that run requests ("http.threads")
    // How long a complete request waits for a worker at most; past that it is answered 503. Each
    // request's own wait counts, never how many others wait, and time in which the front itself
    // did not run (a stopped or starved process) is not counted in it.
    std::chrono::milliseconds readyWait{30000};
    Poco::Timespan headTimeout{10, 0};  // from accept (or the first byte after keep-alive) to a whole head
    std::size_t maxHeadBytes = 32768;   // a longer head is answered 431
    // Open connections of one remote address that are not in a login's own places (below); more
    // are refused. Counted from accept: until its request names a login a connection is the address's.
    int maxConnectionsPerAddress = 64;
    // Once a request on a connection names a login (see setConnectionLogin), the connection moves
    // to that login's own places, this many per login; and of the address's places no one login
    // nor the callers without one together take the last connectionsKeptForOthers.
    int ownConnectionsPerLogin = 8;
    int connectionsKeptForOthers = 16;
    // Workers one user (see setWorkerUser) may hold at once, so that others always find one
    // beside the administrator's reserve; its further requests wait. 0: half of the workers
    // outside the reserve (at least one).
    int maxBusyPerUser = 0;
    // Workers kept for the administrator (see WorkerUser): any other user gets a worker only
    // while more than this many are free. -1: a quarter of the workers.
    int reserve = -1;
    // Pace of a request body: whole within 20 s + 1 s per 500 bytes of waiting on the client, no
    // gap over 10 s (TransferPace's defaults). A body at any pace of a few kbit/s or more passes;
    // a byte a second is cut after about 20 s. Waiting time earned and not used is kept up to 20 s,
    // so a body sent fast but for its last bytes, which then trickle (holding its spool file), is
    // cut within about half a minute. A stranger's request is timed as a whole instead: whole
    // within headTimeout.
    TransferPace::Limits bodyPace{std::chrono::seconds(20), 500, std::chrono::seconds(10), std::chrono::seconds(20)};
    // The largest body a caller without a session sends (a login's); the front reads no more of it.
    std::size_t strangerBodyBytes = 4096;
    // Chunk framing (chunk lines, extensions, trailer fields) a stranger's body may have at most;
    // a known caller's, this and a sixteenth of the data its body carries. More is refused (400).
    std::size_t strangerFramingBytes = 4096;
    std::size_t framingBytes = 64 * 1024;
    // A body up to this size is held in memory while it arrives; the rest goes to a spool file.
    std::size_t bodyInMemory = 64 * 1024;
    // The memory all requests not yet whole may hold together (heads, bodies in memory). Past it,
    // a stranger's request (loopback's never) is read up to heldBackAbove bytes and then waits,
    // unread, until three quarters of the bound are free again or its time runs out; past four
    // times the bound, the connections holding most are closed, strangers first.
    std::size_t requestsInMemory = 32u * 1024 * 1024;
    std::size_t heldBackAbove = 4096;
    // Where spool files are made (unnamed, gone once closed). Empty: the system's temporary folder.
    std::string spoolFolder;
    // The disk spool files may hold: per caller, and in all a share of the folder's free space.
    SpoolBudget::Limits spoolBudget{};
    // Descriptors the process may open (0: its own limit) and how many of them the front keeps
    // free for everyone else (-1: a sixteenth of the limit, at least 16).
    int descriptorLimit = 0;
    int descriptorReserve = -1;
    // Pace of a reply: ended once the client took nothing for 10 s, or for longer in all than
    // 10 s + 1 s per 32 KiB sent; only time the kernel shows the client's window closed counts.
    TransferPace::Limits replyPace{std::chrono::seconds(10), 32 * 1024, std::chrono::seconds(10)};
    // Bytes of replies the clients' sockets had no room for, held so that their workers are free
    // (the front's loop sends them): in all, per address, and the last of them for loopback. A
    // reply past its address's share waits on its client in its handler's thread instead, the
    // worker's place given back (see asideWaits_). Compiled-in files and shared
    // built texts (an export) are held by reference and count nothing here (a build counts in
    // its own budget, once however many read it).
    SharePool::Limits replyBuffer{32u << 20, 4u << 20, 4u << 20};
    // The largest body any handler takes (the configuration import): a longer one is not read
    // (its handler refuses it by its length, or it is cut where it passes this).
    std::size_t maxBodyBytes = 64u * 1024 * 1024;
    // A standby thread beyond the workers and the places given back ends once idle this long.
    std::chrono::milliseconds idleThreadEnds{30000};
};

class HttpFront {
public:
    // The socket must be bound and listening. The keep-alive timeout, the receive timeout
    // of a request body and the server name come from params.
    HttpFront(Poco::Net::HTTPRequestHandlerFactory::Ptr factory, const Poco::Net::ServerSocket& socket,
              Poco::Net::HTTPServerParams::Ptr params, HttpFrontLimits limits, Poco::Logger& logger);
    ~HttpFront();

    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    void start();
    // The service stops and has ended its waits (devices, saves, builds): the front takes no
    // new work but answers what it took. It stops listening first, so a new connection is
    // refused at its connect (those already queued are taken and answered). Every request
    // waiting for a worker, every one read or being read meanwhile, is answered 503 with
    // Retry-After and the connection closes after it; the requests being served finish and their
    // replies go out; kept-alive connections close after their reply, idle ones at once; bodies
    // arriving are read to their end and answered so. Returns once nothing is served, arrives or
    // waits to be sent, or at `until`, or later while `finishing` says a request must not be cut
    // (an import storing), and once it has ended, for as long again as `until` gave, so that its
    // answer goes out; never past `latest`.
    void drain(std::chrono::steady_clock::time_point until, const std::function<bool()>& finishing = {},
               std::chrono::steady_clock::time_point latest = std::chrono::steady_clock::time_point::max());
    // Stops accepting, closes waiting connections, ends requests in progress by closing
    // their connections and joins every thread. Idempotent.
    void stop();

    Poco::UInt16 port() const { return port_; }
    // Whether the front still listens (it stops at the drain's start). Any thread.
    bool listening() const { return listening_.load(); }

    // Addresses exempt from the per-address caps besides loopback (trusted reverse proxies,
    // whose every client shares their address). Any thread.
    void setExempt(std::function<bool(const Poco::Net::IPAddress&)> exempt);
    // Who sends a request is decided once, when its head is in (decideCaller), and handed to each
    // of these and to the handler (FrontRequest carries it).
    // Whether the caller has a session (or is trusted without it), as against a stranger. Without
    // it every caller is known (a front that knows no sessions). Before start.
    using KnownCaller = std::function<bool(const Caller& caller)>;
    void setKnownCaller(KnownCaller known) { knownCaller_ = std::move(known); }
    // Whom a request's spooled body counts against. Without it, its address. Before start.
    using SpoolCallerOf = std::function<SpoolBudget::Caller(const Caller& caller)>;
    void setSpoolCaller(SpoolCallerOf of) { spoolCallerOf_ = std::move(of); }
    // Whose share of the workers a request takes, and whether it may use their reserve. Without
    // it, its address's, and the reserve is loopback's. Before start.
    using WorkerUserOf = std::function<WorkerUser(const Poco::Net::HTTPRequest& head, const Caller& caller)>;
    void setWorkerUser(WorkerUserOf of) { workerUserOf_ = std::move(of); }
    // Whether the handler will refuse a request whatever its body (told by its head alone): its
    // body is then not read, neither into memory nor into a spool file. Before start.
    using RefusedByHead = std::function<bool(const Poco::Net::HTTPRequest& head, const Caller& caller)>;
    void setRefusedByHead(RefusedByHead refused) { refusedByHead_ = std::move(refused); }
    // The body of the 401 for a body cut because its caller's login ended (the API's refusal
    // for a missing login, with why). Without it, "login required" with no why. Before start.
    using LoginRefusal = std::function<std::string(const Poco::Net::HTTPRequest& head)>;
    void setLoginRefusal(LoginRefusal refusal) { loginRefusal_ = std::move(refusal); }
    // Whom a request's connection counts against (ConnectionShares): the login it names, whose own
    // places it moves to, or the part of its address's callers without one it stays among. Without
    // it no connection moves, and the address's places are its only bound. Before start.
    using ConnectionLogin =
        std::function<ConnectionShares::Holder(const Poco::Net::HTTPRequest& head, const Caller& caller)>;
    void setConnectionLogin(ConnectionLogin login) { connectionLogin_ = std::move(login); }
    // Logins ended (a logout, a password changed or cleared): bodies still arriving from a caller
    // no longer admitted are cut within a turn of the front (401) and their spool given back. What
    // to call then, from any thread; it may outlive the front.
    std::function<void()> callersChangedSignal() const
    {
        return [flag = callersChanged_] { flag->store(true); };
    }

    // Connections held now: in the waiting room, waiting for a worker, or being served.
    std::size_t openConnections() const;
    // Connections of `host` that count against its cap (those closing after their answer do not).
    std::size_t connectionsOf(const Poco::Net::IPAddress& host) const;
    // Bytes held by large bodies in flight, and large bodies waiting for room at the gate.
    std::size_t largeBodyBytesHeld() const { return largeBodies_.bytesHeld(); }
    std::size_t largeBodiesWaiting() const { return largeBodies_.waiting(); }
    // Bytes spool files hold room for now.
    std::uint64_t spooledBytesHeld() const { return spoolBudget_->bytesHeld(); }
    // Bytes of replies copied to wait for room in their clients' sockets.
    std::uint64_t replyBytesHeld() const { return replyBudget_->inUse(); }
    // Complete requests waiting for a worker.
    std::size_t requestsWaitingForWorker() const;
    // Worker threads running now, and workers waiting on a device for their client.
    int threads() const;
    int parkedOnDevices() const;

private:
    using Clock = std::chrono::steady_clock;

    struct Waiting {
        Poco::Net::StreamSocket socket;
        Poco::Net::IPAddress host;
        Clock::time_point deadline;  // of the head, and of a stranger's whole request
        Clock::time_point since;     // accepted, or back after a request
        bool keptAlive = false;  // back after a request: the head clock starts with its first byte
        bool started = false;
        bool closing = false;    // back to be closed after its reply (closeAfterReply)
        std::size_t bodyLeft = 0; // closing: bytes of a refused body still to come
        std::shared_ptr<IncomingRequest> in; // the request as it arrives
        bool stranger = true;    // no session: timed as a whole (known once the head is in)
        std::shared_ptr<const Caller> caller;      // who sends the request (once the head is in)
        TransferPace pace{TransferPace::Limits{}}; // of the body of a caller with a session
        Clock::duration lastRead{};                // on the front's own clock (clientTime_)
        Clock::time_point lastSmallRead{};         // of the request's reads that got a few bytes only
        bool paused = false;                       // its reads wait (see pauseSmallReads)
        std::size_t inMemory = 0;                  // bytes of `in` held in memory, in heldInMemory_
        bool heldBack = false;                     // unread while memory is short (see holdBack)
        ConnectionShares::Place place;             // its login's own place, or its holder's in its address's
        std::string placeRefusal;                  // its holder holds its part of the address's places
    };
    // A connection whose reply is sent and whose sending side is shut: what the client still
    // sends is read and dropped until it closes too, so that the close never resets the
    // connection before the client has read the reply. The rest of a refused body is read for a
    // few seconds and a few megabytes at most; after that, or with no body left, for a short
    // while and a few bytes more.
    // It holds no place of its address: a client that opens a fresh connection per request is not
    // refused for those whose replies it has read; lingering ones of an address are bounded apart.
    struct Closing {
        Poco::Net::StreamSocket socket;
        Poco::Net::IPAddress host;
        bool counted = true;       // counts in total_ and lingering_ (a refused connection never did)
        std::size_t bodyLeft = 0;  // bytes of a refused body still to come
        std::size_t budget = 0;    // bytes still read before the connection is cut
        Clock::time_point deadline;
        Clock::time_point lastSmallRead{};
        bool paused = false;
    };
    // A connection whose worker is done while part of its reply still waits for room in the
    // socket: the loop sends the rest as the client takes it, under the reply's pace, and then
    // reads its next request (kept alive) or closes it as closeAfterReply does.
    struct Sending {
        Poco::Net::StreamSocket socket;
        Poco::Net::IPAddress host;
        bool closing = false;
        std::size_t bodyLeft = 0;
        Clock::duration lastLook{}; // on the front's own clock (clientTime_)
        ConnectionShares::Place place;
    };
    struct Ready {
        Poco::Net::StreamSocket socket;
        Poco::Net::IPAddress host;
        Clock::time_point waitEnds{};
        std::shared_ptr<const Caller> caller;
        SharePool::Holder user;  // whose share of the workers it takes
        bool uncapped = false;   // the user stands for the many clients of an exempt address
        ConnectionShares::Place place;
    };

    void frontLoop();
    // Takes new connections from the listen queue: a turn's share, or with `all` every one queued.
    void acceptAll(bool all = false);
    // The drain began: no new connection completes its handshake, those queued are taken (their
    // requests are answered), then the listening socket closes.
    void stopListening();
    // While draining: idle kept-alive connections close; whether a connection still brings a
    // request (one begun, or a new one accepted from the queue that has sent nothing yet).
    bool requestsArriving();
    // The front's loop ends: a request begun is answered 503 when the front was draining (else
    // reset), a connection that sent nothing closes.
    void answerUnreadAtStop();
    // Reads what the connection sent and takes it on; until the socket is empty, or, with
    // `shortReadEmpties` (woken by bytes alone), until a read gives less than it asked.
    void examine(int fd, bool shortReadEmpties = false);
    // A request timed as a whole, or a refusal's lingering close, that comes a few bytes at a time
    // is read only every so often: its bytes wait in the socket meanwhile, so a crowd of
    // tricklers costs a read per pause each, not one per byte. True when the read of `got` bytes
    // was the second such read in a short while and the connection's reads now pause.
    bool pauseSmallReads(int fd, std::size_t got, Clock::time_point& lastSmallRead, bool& paused);
    void resumeReads();
    // Whether the loop is woken by the connection's bytes (edge-triggered) or, without reads, only
    // by a hang-up or an error. False when the watch could not be changed.
    bool watchReads(int fd, bool reads);
    // The head is in: who sends it, and how much of its body is read.
    IncomingRequest::Event beginBody(Waiting& waiting);
    // The request is whole (or its body is not to be read further): a worker takes it.
    void complete(int fd, Waiting& waiting, IncomingRequest::Event event, std::string carry);
    // A caller with a session sends its body too slowly: 408 and the connection ends.
    void cutSlowBody(int fd);
    // After callersChanged: cuts the bodies of callers no longer admitted.
    void cutUnadmittedBodies();
    bool knownCaller(const Caller& caller) const;
    bool refusedByHead(const Poco::Net::HTTPRequest& head, const Caller& caller) const;
    // Moves a capped address's connection to the place its request's login belongs in; sets
    // placeRefusal when its holder has no room.
    void placeConnection(Waiting& waiting, const Poco::Net::HTTPRequest& head);
    // Places in the connection shares of `host`'s connections whose clients have closed (waiting
    // for a next request, or answered and handed back by their workers), given back now rather
    // than at the loop's next turn; `except` is the connection asking. How many were given back.
    std::size_t givePlacesOfClosedClients(const Poco::Net::IPAddress& host, int except);
    // One more connection of `host` counted, unless it holds its cap (then false, and whether the
    // refusal is the first in a while, to be logged).
    bool takeAddressPlace(const Poco::Net::IPAddress& host, bool& logRefusal);
    // A refusal of `host` past one of its caps is logged the first time in a minute. mutex_ held.
    bool firstRefusalInAWhileLocked(const Poco::Net::IPAddress& host);
    SpoolBudget::Caller spoolCaller(const Caller& caller) const;
    std::shared_ptr<IncomingRequest> newIncoming() const;
    // The descriptor `fd` is in the reserve, or none was left: closes the connections that have
    // sent least of a request, strangers first (never loopback, nor `keep`). How many it closed.
    std::size_t shed(int keep);
    // The bytes `waiting`'s request holds in memory now go into heldInMemory_.
    void noteHeld(Waiting& waiting);
    // Whether the connection is read only up to heldBackAbove while memory is short: a stranger's
    // that is not loopback.
    bool holdsBack(const Waiting& waiting) const;
    // Its reads wait until memory is free again (releaseHeldBack) or its time runs out.
    void holdBack(int fd, Waiting& waiting);
    // Once a turn: holds back the strangers past heldBackAbove while memory is short, lets them
    // read again once it is not, closes the connections holding most past four times the bound.
    void boundMemory();
    void releaseHeldBack();
    void shedMemory();
    // Whether a remote address, neither loopback nor exempt, holds many connections already.
    bool holdsMany(const Poco::Net::IPAddress& host) const;
    // Counts what the reserve closed (held connections shed, new ones refused); logs it now and then.
    void logAtLimit(std::size_t shed, std::size_t refused);
    // Descriptors of connections the front holds (front thread, or under no lock of the caller).
    std::size_t descriptorsHeld() const;
    void dropExpired();
    // Answers 503 to the requests whose wait for a worker ran out.
    void refuseOverdue();
    // While draining: answers 503 to the requests waiting for a worker, and tells drain() whether
    // anything is left to send.
    void refuseWhileDraining();
    // The front did not run for `gap` (its process stopped or starved): no request's wait counts it.
    void excuseLateness(Clock::duration gap);
    void admit(Waiting& waiting);
    void addWaiting(Waiting& waiting);
    void removeWaiting(int fd);
    void dispatch(Waiting& waiting, WorkerUser user);
    WorkerUser workerUser(const Poco::Net::HTTPRequest* head, const Caller& caller) const;
    // Sends a short refusal (the reason as the API gives its errors) to a connection no worker
    // read from, then closes it as closeAfterReply does.
    void refuse(Waiting& waiting, int status, const std::string& reason, bool counted = true);
    // The same with the whole JSON body given.
    void refuseWithBody(Waiting& waiting, int status, const std::string& body, bool counted = true);
    void closeAfterReply(Poco::Net::StreamSocket socket, const Poco::Net::IPAddress& host, bool counted,
                         std::size_t bodyLeft = 0);
    // Reads what came; false when the connection is to end (closed, broken, over its budget).
    bool drain(int fd, Closing& closing);
    void drainClosing(int fd);
    void endClosing(int fd);
    // The bookkeeping of a closing connection that ends (its socket closes with it).
    void closingEnds(const Closing& closing);
    // The loop's write side (HttpFrontSending.cpp). A connection back from its worker goes on:
    // sends what waits of its reply first, if anything, then is kept alive or closes.
    void takeBack(Waiting& back);
    void takeBackReturned(); // every connection its worker handed back

    void sendMore(int fd);
    // Once a turn: cuts the replies whose clients take nothing by the reply's pace.
    void watchSending();
    void sent(int fd);
    void cutSending(int fd, bool broken);
    void workerLoop();
    bool takeReady(Ready& out);
    bool stallBegins(const std::string& user);
    void stallEnds(const std::string& user);
    // A worker waits on a device for its client: its place goes to a standby thread meanwhile.
    class ServedPlace;
    bool parkBegins(const std::string& user);
    void parkEnds(const std::string& user);
    // A wait on a shared result: parks the worker while `claim` gets one of asideWaits_ for `user`.
    bool asideBegins(const SharePool::Holder& user, SharePool::Claim& claim);
    void asideEnds(const std::string& user, SharePool::Claim& claim);
    // The worker gave its place back (stalled or parked): the user's share and the place go
    // to others, and a standby thread starts when none is left. False, nothing changed, when no
    // thread can start.
    bool placeGivenLocked(const std::string& user, int& count);
    void placeRetakenLocked(const std::string& user, int& count);
    // Threads that hold no place given back; at least as many as there are workers.
    int unparkedLocked() const { return threads_ - stalled_ - parked_; }
    void startThreadLocked();
    void joinRetiredLocked();
    // Serves the connection; calls finishServing before it lets go of it and sets `finished`.
    void serve(Ready& ready, bool& finished);
    // Answers (a body too slow: 408) and ends a connection the session cut off.
    void endCut(PacedSocketImpl& paced, const Poco::Net::IPAddress& host);
    // The worker's bookkeeping of a connection it served: its user's share, the stop list.
    void finishServing(const Poco::Net::SocketImpl* socket, const std::string& user);
    // Hands the worker's `socket` to the loop and empties it while the lock is held.
    void giveBack(Poco::Net::StreamSocket& socket, const Poco::Net::IPAddress& host, ConnectionShares::Place place,
                  bool closing = false, std::size_t bodyLeft = 0);
    void release(const Poco::Net::IPAddress& host);
    // It leaves its address's count (open_), still held in total_; whether its address is capped.
    bool leaveAddress(const Poco::Net::IPAddress& host);
    void releaseTotal();
    bool exemptLocked(const Poco::Net::IPAddress& host) const; // mutex_ held
    void wake();

    Poco::Net::HTTPRequestHandlerFactory::Ptr factory_;
    Poco::Net::ServerSocket socket_;
    const Poco::UInt16 port_;
    std::atomic<bool> listening_{true};
    Poco::Net::HTTPServerParams::Ptr params_;
    const HttpFrontLimits limits_;
    const int busyCap_;
    const int reserve_;
    LargeBodyGate largeBodies_;
    Poco::Logger& logger_;
    const std::shared_ptr<SpoolBudget> spoolBudget_;
    const std::shared_ptr<SharePool> replyBudget_;
    // Workers waiting on a result many callers share (a build of the export), or on a client
    // that reads a reply past its share of the reply budget, give their places back as device
    // waits do; each holds one of these meanwhile, so that no user parks threads without end: a
    // user's share of them, and a reserve for the administrator. Past them a worker gives its
    // place as a stalled reply (up to the workers' number), or waits holding it.
    const std::shared_ptr<SharePool> asideWaits_;

    int epoll_ = -1;
    int wakeFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> draining_{false};     // see drain()
    std::atomic<bool> frontIdle_{false};    // draining, and the front has nothing left to send
    bool started_ = false;
    std::thread front_;

    // front thread only
    std::unordered_map<int, Waiting> waiting_;
    std::unordered_map<int, Closing> closing_;
    std::unordered_map<int, Sending> sending_;
    std::size_t closingUncounted_ = 0;                    // of closing_: refused past an address's cap
    std::map<Poco::Net::IPAddress, int> lingering_;       // of closing_, counted: per capped address
    std::vector<char> readBuffer_;
    std::vector<int> readAgain_;      // connections with more to read than one turn's share
    std::deque<std::pair<Clock::time_point, int>> pausedReads_; // in the order they resume
    Clock::duration clientTime_{};    // time the front ran, its own stalls left out: the clients' clock
    Clock::time_point clientMark_{};
    int descriptorLimit_ = 0;
    int descriptorReserve_ = 0;
    Clock::time_point shedLogged_{};
    std::size_t heldInMemory_ = 0;    // by the requests of waiting_ (their inMemory)
    bool memoryShort_ = false;        // past requestsInMemory, until three quarters are free
    Clock::time_point memoryShedLogged_{};
    std::size_t memoryShedSinceLog_ = 0;
    std::size_t shedSinceLog_ = 0;
    std::size_t refusedSinceLog_ = 0;
    Clock::time_point nextCount_{};
    std::size_t otherDescriptors_ = 0; // open in the process besides the front's, counted once a second
    KnownCaller knownCaller_;
    SpoolCallerOf spoolCallerOf_;
    WorkerUserOf workerUserOf_;
    RefusedByHead refusedByHead_;
    LoginRefusal loginRefusal_;
    ConnectionLogin connectionLogin_;
    const std::shared_ptr<ConnectionShares> connectionShares_;
    const std::shared_ptr<std::atomic<bool>> callersChanged_ = std::make_shared<std::atomic<bool>>(false);
    // Connections held at once from which their leaving gives memory back: a crowd's heads and
    // in-memory bodies would stay with the allocator otherwise, hundreds of megabytes.
    CrowdLeft crowdLeft_{256};
    Clock::time_point nextSweep_{};
    Clock::time_point lastTurn_{};

    mutable std::mutex mutex_;
    std::condition_variable readyChanged_;
    std::deque<Ready> ready_;
    std::vector<Waiting> returned_;                      // kept-alive connections for the front
    std::map<Poco::Net::IPAddress, int> open_;           // per address: every connection held
    std::map<std::string, int> busy_;                    // per user: connections on a worker, not stalled
    int active_ = 0;                                     // workers serving, not stalled on a reply
    int stalled_ = 0;                                    // workers waiting on a client that does not read
    int parked_ = 0;                                     // workers waiting on a device for their client
    int threads_ = 0;                                    // worker threads running (of workers_)
    std::list<std::thread> workers_;                     // every worker thread started and not joined
    std::vector<std::thread::id> retired_;               // of workers_: ended after a while idle
    std::map<Poco::Net::IPAddress, Clock::time_point> refusedLogged_;
    std::vector<Poco::Net::StreamSocket> serving_;       // to close at stop
    std::size_t total_ = 0;
    std::function<bool(const Poco::Net::IPAddress&)> exempt_;
};

} // namespace tvq
