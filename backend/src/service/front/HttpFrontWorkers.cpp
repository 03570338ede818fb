// Handing over to workers: a whole request waits in line for a worker, which runs the HTTP
// library's handling over the bytes the front read, then gives the connection back to the waiting
// room (kept alive, or to linger before its close). A worker waiting on its client or on a device
// gives its place to a standby thread meanwhile.

#include "service/front/HttpFront.h"

#include "core/LastingBytes.h"
#include "core/WorkerPlace.h"
#include "service/front/Cors.h"
#include "service/front/HttpFrontReplies.h"
#include "service/front/PacedSocket.h"
#include "service/front/RequestChecks.h"
#include "service/sessions/ClientNetwork.h"

#include <Poco/JSON/Object.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPServerRequestImpl.h>
#include <Poco/Net/HTTPServerResponseImpl.h>
#include <Poco/Net/HTTPServerSession.h>
#include <Poco/Net/NetException.h>
#include <Poco/Timestamp.h>

#include <algorithm>
#include <optional>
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

void sendErrorResponse(Poco::Net::HTTPServerSession& session, HTTPResponse::HTTPStatus status)
{
    Poco::Net::HTTPServerResponseImpl response(session);
    response.setVersion(Poco::Net::HTTPMessage::HTTP_1_1);
    response.setStatusAndReason(status);
    response.setKeepAlive(false);
    response.send();
    session.setKeepAlive(false);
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

WorkerUser HttpFront::workerUser(const Poco::Net::HTTPRequest* head, const Caller& caller) const
{
    if (head && workerUserOf_) {
        try {
            return workerUserOf_(*head, caller);
        } catch (...) {
        }
    }
    return {{"address " + caller.address.toString(), loopbackAddress(caller.address)}, true};
}

void HttpFront::dispatch(Waiting& waiting, WorkerUser user)
{
    if (draining_.load()) {
        refuse(waiting, HTTPResponse::HTTP_SERVICE_UNAVAILABLE, kStoppingReason);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // The clients of an exempt address (a trusted proxy) that it names no user for are not
        // one user: they are not held to one user's share.
        const bool uncapped = user.byAddress && exemptLocked(waiting.host);
        ready_.push_back(Ready{waiting.socket, waiting.host, Clock::now() + limits_.readyWait, waiting.caller,
                               std::move(user.holder), uncapped, std::move(waiting.place)});
        // The front lets go of the connection before a worker can take it, so the worker
        // holds the last reference and frees it. A release by the front after the worker
        // finished would free it here, ordered after the worker's use only by the socket's
        // reference count inside the POCO library, which the race checker cannot see.
        waiting.socket = Poco::Net::StreamSocket();
    }
    // One idle worker is enough: if it cannot take this request (its user holds its share),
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

bool HttpFront::takeReady(Ready& out)
{
    std::unique_lock lock(mutex_);
    bool idleAWhile = false;
    for (;;) {
        if (stopping_.load())
            return false;
        // While draining the front answers what waits (refuseWhileDraining).
        for (auto it = ready_.begin(); !draining_.load() && active_ < limits_.workers && it != ready_.end(); ++it) {
            auto busy = busy_.find(it->user.key);
            const int held = busy == busy_.end() ? 0 : busy->second;
            if (held >= busyCap_ && !it->uncapped)
                continue; // this user has its share of workers; serve the others first
            if (!it->user.privileged && limits_.workers - active_ <= reserve_)
                continue; // the last free workers are kept for the administrator
            out = std::move(*it);
            ready_.erase(it);
            ++busy_[out.user.key];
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

bool HttpFront::placeGivenLocked(const std::string& user, int& count)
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
    auto busy = busy_.find(user);
    if (busy != busy_.end() && --busy->second <= 0)
        busy_.erase(busy);
    return true;
}

void HttpFront::placeRetakenLocked(const std::string& user, int& count)
{
    --count;
    ++active_;
    ++busy_[user];
}

bool HttpFront::stallBegins(const std::string& user)
{
    {
        std::lock_guard lock(mutex_);
        if (stalled_ >= limits_.workers || !placeGivenLocked(user, stalled_))
            return false;
    }
    readyChanged_.notify_one();
    return true;
}

void HttpFront::stallEnds(const std::string& user)
{
    std::lock_guard lock(mutex_);
    placeRetakenLocked(user, stalled_);
}

// The place of the thread serving a connection, given back while it waits on a device.

class HttpFront::ServedPlace : public WorkerPlace {
public:
    ServedPlace(HttpFront& front, std::string user) : front_(front), user_(std::move(user)) {}
    bool release() override { return front_.parkBegins(user_); }
    void retake() override { front_.parkEnds(user_); }

private:
    HttpFront& front_;
    const std::string user_;
};

bool HttpFront::parkBegins(const std::string& user)
{
    {
        std::lock_guard lock(mutex_);
        if (!placeGivenLocked(user, parked_))
            return false;
    }
    readyChanged_.notify_one();
    return true;
}

void HttpFront::parkEnds(const std::string& user)
{
    std::lock_guard lock(mutex_);
    placeRetakenLocked(user, parked_);
}

bool HttpFront::asideBegins(const SharePool::Holder& user, SharePool::Claim& claim)
{
    std::string refusal;
    if (!(claim = asideWaits_->take(user, 1, refusal)))
        return stallBegins(user.key); // its share taken: a place given as on a stalled reply, if any
    if (parkBegins(user.key))
        return true;
    claim.release();
    return false;
}

void HttpFront::asideEnds(const std::string& user, SharePool::Claim& claim)
{
    if (!claim) {
        stallEnds(user);
        return;
    }
    parkEnds(user);
    claim.release();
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
        const std::string user = ready.user.key;
        bool finished = false;
        try {
            serve(ready, finished);
        } catch (...) {
        }
        if (!finished)
            finishServing(socket, user);
        readyChanged_.notify_one(); // a request of this user may have waited for the slot
        ready = Ready{};
    }
}

void HttpFront::finishServing(const Poco::Net::SocketImpl* socket, const std::string& user)
{
    std::lock_guard lock(mutex_);
    auto busy = busy_.find(user);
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
    const std::string user = ready.user.key;
    const SharePool::Holder holder = ready.user;
    SharePool::Claim aside;     // while the worker waits on a shared result
    SharePool::Claim replyWait; // while its reply, past its share of the reply budget, waits on the client
    ServedPlace place(*this, user);
    const WorkerPlace::Scope placeOfThisThread(place);
    bool keep = false;
    bool linger = false; // closed by the front once the client has read the reply
    std::size_t bodyLeft = 0; // of a body not read, still to come: read and dropped a while
    Poco::Net::StreamSocket socket;
    {
        // Accepted by this front, so always paced; a plain socket (never here) would run unpaced.
        auto* paced = dynamic_cast<PacedSocketImpl*>(ready.socket.impl());
        if (paced) // what the client's socket has no room for waits within its address's share
            paced->setReplyBudget(replyBudget_, {"address " + host.toString(), loopbackAddress(host)});
        ServerSession session(ready.socket, params_);
        ready.socket = Poco::Net::StreamSocket();
        const auto cut = [&paced] { return paced ? paced->cut() : PacedSocketImpl::Cut::None; };
        const std::string server = params_->getSoftwareVersion();
        bool gateStopped = false;
        while (!stopping_.load() && session.hasMoreRequests()) {
            if (paced)
                paced->startRequest(limits_.bodyPace, limits_.replyPace,
                                    {[this, &holder, &replyWait] { return asideBegins(holder, replyWait); },
                                     [this, &user, &replyWait] { asideEnds(user, replyWait); },
                                     [this, &holder, &aside] { return asideBegins(holder, aside); },
                                     [this, &user, &aside] { asideEnds(user, aside); }});
            try {
                Poco::Net::HTTPServerResponseImpl response(session);
                FrontRequest request(response, session, params_, ready.caller);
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
                        // A compiled-in file or a shared built text goes out from where it is,
                        // never copied for each reader.
                        std::optional<LastingBytes::Direct> lasting;
                        if (paced && request.getMethod() != Poco::Net::HTTPRequest::HTTP_HEAD)
                            lasting.emplace([paced](const char* data, std::size_t size, const LastingBytes::Owner& owner) {
                                paced->sendLasting(data, size, owner);
                            });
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
            keep = session.getKeepAlive() && !stopping_.load() && !draining_.load();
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
    finishServing(key, user);
    finished = true;
    if (keep || linger)
        giveBack(socket, host, std::move(ready.place), linger, linger ? bodyLeft : 0);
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

void HttpFront::giveBack(Poco::Net::StreamSocket& socket, const Poco::Net::IPAddress& host,
                         ConnectionShares::Place place, bool closing, std::size_t bodyLeft)
{
    {
        std::lock_guard lock(mutex_);
        if (!stopping_.load()) {
            Waiting w;
            // POCO's sockets have no move: a "moved" socket is a copy, and the worker's copy let
            // go after the lock could be the last, closing and freeing the connection after the
            // loop used it, ordered only by POCO's reference count, which the race checker cannot
            // see. The worker's reference ends here, before the loop can take the connection.
            w.socket = socket;
            socket = Poco::Net::StreamSocket();
            w.host = host;
            w.place = std::move(place); // a kept-alive connection stays where it counts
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
