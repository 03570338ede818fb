// The connection worker: handshake, the state reads after it and after list changes, the
// queued requests and OBS's answers and events. Only this thread uses the WebSocket.

#include "nodes/video/ObsStudioImpl.h"

#include "core/PrintablePreview.h"
#include "nodes/common/ConnectAttempt.h"
#include "nodes/common/RetryPause.h"
#include "nodes/common/WebSocketClose.h"
#include "nodes/common/WsJsonExchange.h"
#include "nodes/common/WsMessageBuffer.h"
#include "nodes/video/ObsProtocol.h"
#include "nodes/common/DeadlineSocket.h"
#include "nodes/common/DeviceWebSocket.h"
#include "poco-ws-fix/WsHandshake.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

namespace tvq::nodes {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Opening a connection: the connect, the hand-shake's answer, the Hello and the Identified,
// each within the socket's 3 s, all together within their sum: a slow OBS gets through, one
// that trickles cannot hold the worker (and so the node's stop).
constexpr ExchangeWaits kObsOpeningWaits{seconds(3), 4};

std::string compactJson(const Poco::JSON::Object::Ptr& object) {
    std::ostringstream out;
    object->stringify(out);
    return out.str();
}

// Gives 1, 2 and 4 s for the first three attempts, then 5 s for every further one.
seconds retryDelay(int attempts) {
    if (attempts <= 1) return seconds(1);
    if (attempts == 2) return seconds(2);
    if (attempts == 3) return seconds(4);
    return seconds(5);
}

} // namespace

// What the worker keeps for one connection.
struct ObsStudioImpl::Session {
    // Ids count up from "1" for each connection, so an id identifies one request within its
    // Session only.
    uint64_t requestCounter = 0;
    // Request id to read kind and context; the context is the input name for InputMute and empty
    // for the other reads. A read is complete once this map is empty.
    std::map<std::string, std::pair<int, std::string>> pendingReads;
    // Ids of reads given up on; handleAnswer drops their late answers instead of applying old
    // state.
    std::set<std::string> ignoredIds;
    // Request id to the scene asked for and the scene expected on air before it.
    std::map<std::string, std::pair<std::string, std::string>> programRequests;
    bool readInFlight = false;
    // A failed read is repeated and does not make the node ready; a busy one counts as usable but
    // incomplete, so the node becomes ready and still asks again.
    bool readFailed = false;
    std::string failureReason;
    bool busy = false;
    // Set by the first usable read of this connection; until then no queued request is sent.
    bool announced = false;
    // Lets handleAnswer end the connection, since its own catch-all would swallow the exception.
    bool stopRequested = false;
    // Failed or busy reads in a row; it sets the retry delay and which retries are logged.
    int attempts = 0;
    bool needInitialRead = true;
    // The time shared by all steps of one pass. It must stay declared before the other time
    // points, whose initialisers copy it.
    Clock::time_point now = Clock::now();
    Clock::time_point nextInitialRead = now;
    Clock::time_point rereadWindowStart = now;
    Clock::time_point readDeadline = now;
    // Queued requests wait until this moment after a collection change, so that the new lists are
    // asked for first.
    Clock::time_point holdUntil = now;
    Clock::time_point changingSince = now;

    std::string nextId() { return std::to_string(++requestCounter); }

    void abandonPending() {
        // Keeps the set bounded. After clearing, a late answer to an old read is merely logged
        // like any other response.
        if (ignoredIds.size() > 1000) ignoredIds.clear();
        for (const auto& entry : pendingReads) ignoredIds.insert(entry.first);
        pendingReads.clear();
    }

    // The next state read after a failed or incomplete one; only the first failure and every
    // twelfth after it are logged, so a retry every 5 s gives one warning a minute.
    void scheduleRetry(Poco::Logger& logger, const std::string& what) {
        const seconds delay = retryDelay(attempts);
        nextInitialRead = now + delay;
        needInitialRead = true;
        // The caller's text ends with an open bracket that is closed here: "OBS not ready (" +
        // reason + ")".
        if (attempts == 1 || attempts % 12 == 0)
            logger.warning(what + failureReason + ") - asking again in " + std::to_string(delay.count()) + " s");
    }

    void scheduleReread(milliseconds delay) {
        if (!needInitialRead) {
            needInitialRead = true;
            rereadWindowStart = now;
        }
        // Groups bursts of list changes: each event moves the read to 400 ms after itself, but not
        // beyond 3 s after the first. Events at 0, 0.3 and 0.6 s give a read at 1.0 s; one at 2.9
        // s in an unbroken series gives 3.0 s, not 3.3 s. The outer max keeps a later time already
        // set, such as a retry delay.
        nextInitialRead = std::max(nextInitialRead, std::min(rereadWindowStart + seconds(3), now + delay));
    }
};

// Repeats connect, serve, close and pause until the node stops. Each connection gets a new socket
// and Session, while requests in requestQueue_ outlive it.
void ObsStudioImpl::runWorker() {
    WsMessageBuffer buffer;
    while (worker_.running().load()) {
        std::unique_ptr<Poco::Net::HTTPClientSession> session;
        std::unique_ptr<WsFrameSocket> socket;
        const bool connected = attemptConnect(logger(), "OBS connect failed: ", [&] {
            session = deadlineHttpSession(host(), port(), ExchangeDeadline(kObsOpeningWaits));
            Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, "/", Poco::Net::HTTPMessage::HTTP_1_1);
            Poco::Net::HTTPResponse response;
            socket = WsHandshake::connect(*session, request, response);
            socket->setReceiveTimeout(Poco::Timespan(3, 0));
            socket->setSendTimeout(Poco::Timespan(3, 0));
            // The buffer is shared by all connections; remains of a message from the last one
            // would corrupt the Hello.
            buffer.message.clear();
            // The protocol fixes this order: OBS speaks first with Hello, Identify answers it, and
            // Identified confirms. An exception in any step makes the whole attempt fail.
            const auto hello = receiveJson(buffer, *socket, false);
            sendJson(*socket, obsIdentify(hello, password(), kObsEventSubscriptions));
            checkObsIdentified(receiveJson(buffer, *socket, false));
            // The opening's limit of 4 x 3 s = 12 s must not end a connection that is meant to
            // stay open.
            liftDeadline(socket->socket());
            socket->setReceiveTimeout(Poco::Timespan(1, 0));
            // Still Connecting: evaluateReadiness sets Connected once the first state read is
            // usable.
            setState(Connecting);
        });
        if (!connected) {
            setState(Failed);
            pauseWhileRunning(worker_.running());
            continue;
        }

        // The event that ends a collection change may have been lost with the old connection; a
        // flag left set would block reads and requests here until the 60 s limit.
        collectionChanging_.store(false);
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            // Requests sent over the former connection get no answer on this one.
            recentProgramScenes_.clear();
        }
        serveConnection(*socket, buffer);

        closeWebSocketNormally(*socket);
        setState(Disconnected);
        if (worker_.running().load()) pauseWhileRunning(worker_.running());
    }
}

void ObsStudioImpl::sendTracked(Session& s, WsFrameSocket& socket, int kind, const std::string& requestType,
                                Poco::JSON::Object::Ptr data, const std::string& context) {
    const std::string id = s.nextId();
    sendJson(socket, buildObsRequest(requestType, id, data));
    // Registered after sending, so a failed send leaves no entry to wait for. The answer cannot
    // overtake this line, because the same thread receives it.
    s.pendingReads[id] = {kind, context};
}

void ObsStudioImpl::startInitialRead(Session& s, WsFrameSocket& socket) {
    s.pendingReads.clear();
    s.readFailed = false;
    s.busy = false;
    s.failureReason.clear();
    s.readInFlight = true;
    // Cleared before the requests go out, so that a list change during this read can schedule
    // another.
    s.needInitialRead = false;
    s.readDeadline = s.now + seconds(5);
    // The five requests go out without waiting for each other, as answers are matched by id. The
    // mute states follow only when the answer to GetInputList has named the inputs.
    sendTracked(s, socket, SceneList, "GetSceneList", nullptr, {});
    sendTracked(s, socket, StreamStatus, "GetStreamStatus", nullptr, {});
    sendTracked(s, socket, RecordStatus, "GetRecordStatus", nullptr, {});
    sendTracked(s, socket, StudioMode, "GetStudioModeEnabled", nullptr, {});
    sendTracked(s, socket, InputList, "GetInputList", nullptr, {});
}

// Ends a state read, either when its last answer is in or when it was given up. It sets the next
// retry if one is due and announces the connection after the first usable read.
void ObsStudioImpl::evaluateReadiness(Session& s) {
    s.readInFlight = false;
    s.pendingReads.clear();
    // ready_, announced and the stored state stay as they were, so a failed reread does not
    // withdraw a working connection.
    if (s.readFailed) {
        ++s.attempts;
        s.scheduleRetry(logger(), "OBS not ready (");
        return;
    }
    const int old = s.attempts;
    // The old count is kept for the log: after two failures a complete read reports old + 1 = 3
    // attempts.
    s.attempts = s.busy ? old + 1 : 0;
    std::size_t sceneCount = 0;
    std::size_t inputCount = 0;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        // From here on applyResponse reports changes to subscribers.
        ready_ = true;
        sceneCount = scenes_.size();
        inputCount = inputs_.size();
    }
    const std::string counts = std::to_string(old + 1) + " attempts: " + std::to_string(sceneCount) + " scenes, " +
                               std::to_string(inputCount) + " inputs";
    if (!s.announced) {
        s.announced = true;
        setState(Connected);
        logger().information("OBS connected: " + host() + ":" + std::to_string(port()) +
                             (password().empty() ? " (no auth)" : " (auth ok)"));
        if (old >= 1 && !s.busy) logger().information("OBS ready after " + counts);
        std::vector<std::pair<std::string, std::string>> first;
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            // readPath needs stateMutex_, so the values are gathered under it and delivered after
            // its release. Paths it does not know are dropped with the set.
            for (const auto& path : pendingInitial_) {
                std::string value;
                if (readPath(path, value)) first.emplace_back(path, value);
            }
            pendingInitial_.clear();
        }
        deliverValues(first);
    } else if (old >= 1 && !s.busy) {
        logger().information("OBS ready again after " + counts);
    }
    // The node is connected, but some input data is missing, so the read is repeated after the
    // usual delay.
    if (s.busy) s.scheduleRetry(logger(), "OBS not fully ready (");
}

// Sends the queued requests in order; false means the connection failed and serveConnection must
// return.
bool ObsStudioImpl::sendQueued(Session& s, WsFrameSocket& socket) {
    std::deque<QueuedRequest> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Taking the whole queue keeps the lock short, so other threads can queue while the socket
        // is sending.
        batch.swap(requestQueue_);
    }
    while (!batch.empty()) {
        const QueuedRequest& request = batch.front();
        const std::string id = s.nextId();
        try {
            sendJson(socket, buildObsRequest(request.requestType, id, request.requestData));
        } catch (...) {
            // The connection is gone: the unsent requests wait for the next one, oldest first.
            std::lock_guard<std::mutex> lock(queueMutex_);
            // Going backwards while pushing to the front keeps the order: with B and C unsent and
            // D newly queued, the queue becomes B, C, D. The request whose send failed is
            // included. Above kMaxQueued the oldest are dropped.
            for (auto it = batch.rbegin(); it != batch.rend(); ++it) requestQueue_.push_front(std::move(*it));
            while (requestQueue_.size() > kMaxQueued) requestQueue_.pop_front();
            return false;
        }
        if (request.requestType == "SetCurrentProgramScene") {
            const std::string scene = obsText(request.requestData, "sceneName");
            if (!scene.empty()) {
                // Bounds the map if answers stay away; a forgotten request only loses its
                // follow-up in handleAnswer.
                if (s.programRequests.size() > 64) s.programRequests.clear();
                s.programRequests[id] = {scene, request.previousScene};
            }
        }
        // Ends the life of the request reference, so nothing may use it below.
        batch.pop_front();
    }
    return true;
}

// Each pass checks the time limits, starts a due read, sends queued requests, then waits for one
// message. Returning means the connection is over; runWorker closes the socket.
void ObsStudioImpl::serveConnection(WsFrameSocket& socket, WsMessageBuffer& buffer) {
    Session s;
    while (worker_.running().load() && !s.stopRequested) {
        s.now = Clock::now();
        if (collectionChanging_.load() && s.now - s.changingSince > seconds(60)) {
            collectionChanging_.store(false);
            logger().warning("OBS: no CurrentSceneCollectionChanged within 60 s - requests resume");
            s.needInitialRead = true;
            // All three are set to now, so the read and the queued requests start in this same
            // pass.
            s.rereadWindowStart = s.nextInitialRead = s.holdUntil = s.now;
        }
        if (s.readInFlight && s.now > s.readDeadline) {
            s.readFailed = true;
            s.failureReason = "no answer within 5 s";
            // Must run before evaluateReadiness, which clears pendingReads and would lose the ids
            // whose late answers have to be ignored.
            s.abandonPending();
            evaluateReadiness(s);
        }
        try {
            if (!s.readInFlight && s.needInitialRead && !collectionChanging_.load() && s.now >= s.nextInitialRead)
                startInitialRead(s, socket);
        } catch (...) {
            return;
        }
        // Nothing is sent before the first usable read, during a collection change or in the hold
        // after it.
        if (s.announced && !collectionChanging_.load() && s.now >= s.holdUntil && !sendQueued(s, socket)) return;

        // Waits 1 s at most, so that a stop is noticed, and less if a deadline, retry or hold ends
        // sooner.
        Clock::time_point wakeAt = s.now + seconds(1);
        if (collectionChanging_.load()) wakeAt = std::min(wakeAt, s.changingSince + seconds(60));
        if (s.readInFlight)
            wakeAt = std::min(wakeAt, s.readDeadline);
        else if (s.needInitialRead && !collectionChanging_.load())
            wakeAt = std::min(wakeAt, s.nextInitialRead);
        if (s.announced && !collectionChanging_.load() && s.now < s.holdUntil && queuedRequests() > 0)
            wakeAt = std::min(wakeAt, s.holdUntil);
        // At least 1 ms, as a moment already past would give a zero or negative wait; 250 ms ahead
        // gives 250000.
        const auto waitUs = std::max<int64_t>(
            1000, std::chrono::duration_cast<std::chrono::microseconds>(wakeAt - s.now).count());

        Poco::JSON::Object::Ptr message;
        try {
            // Nothing to read, or woken by another thread: the next pass looks at the queue and
            // the deadlines again.
            if (!waitReadable(waker_, socket, Poco::Timespan(waitUs))) continue;
            message = receiveJson(buffer, socket, false);
            if (!message) return;
        } catch (const Poco::TimeoutException&) {
            // A timeout is no connection error; without this separate handler the catch-all below
            // would drop the connection.
            continue;
        } catch (...) {
            return;
        }
        const std::optional<int> op = readObsOp(message);
        if (!op) continue;
        // The wait may have taken up to a second, and the handlers compute new deadlines from this
        // time.
        s.now = Clock::now();
        // In obs-websocket 5, op 5 is an event and op 7 the answer to a request.
        if (*op == 5) handleEventMessage(s, message);
        if (*op == 7) handleAnswer(s, socket, message);
    }
}

// Turns the flags of handleEvent into the timing of reads and requests. Exceptions stay inside, so
// a malformed event does not end the connection.
void ObsStudioImpl::handleEventMessage(Session& s, const Poco::JSON::Object::Ptr& message) {
    try {
        const Poco::JSON::Object::Ptr d = message->getObject("d");
        if (!d) return;
        const std::string eventType = obsText(d, "eventType");
        Poco::JSON::Object::Ptr eventData;
        try {
            eventData = d->getObject("eventData");
        } catch (...) {
        }
        logger().information("OBS event: " + eventType);
        int flags = 0;
        try {
            flags = handleEvent(eventType, eventData);
        } catch (...) {
            flags = 0;
        }
        // Notifying subscribers in handleEvent can take time, so the delays below start from a
        // fresh clock.
        s.now = Clock::now();
        if (flags & kCollectionChanging) {
            collectionChanging_.store(true);
            s.changingSince = s.now;
            // The scenes remembered here belong to the old collection; a late acceptance must not
            // send one of them to preview.
            s.programRequests.clear();
            {
                std::lock_guard<std::mutex> lock(stateMutex_);
                recentProgramScenes_.clear();
            }
            logger().information("OBS: scene collection is changing - no requests until it is done");
        } else if (flags & kCollectionChanged) {
            collectionChanging_.store(false);
            s.attempts = 0;
            s.needInitialRead = true;
            s.rereadWindowStart = s.now;
            // The read is due after 500 ms and queued requests after 700 ms, so the requests for
            // the new lists go out first.
            s.nextInitialRead = s.now + milliseconds(500);
            s.holdUntil = s.now + milliseconds(700);
            logger().information("OBS: scene collection changed - reading scenes and inputs again");
        } else if (flags & kReread) {
            s.scheduleReread(milliseconds(400));
        }
    } catch (...) {
    }
}

// Sorts an answer by its id: a pending read, a read given up on, a program scene request, or one
// that is only logged. The first two return before the log line at the end.
void ObsStudioImpl::handleAnswer(Session& s, WsFrameSocket& socket, const Poco::JSON::Object::Ptr& message) {
    try {
        const Poco::JSON::Object::Ptr d = message->getObject("d");
        if (!d) return;
        const std::string requestType = obsText(d, "requestType", "?");
        const std::string id = obsText(d, "requestId");
        Poco::JSON::Object::Ptr status;
        Poco::JSON::Object::Ptr responseData;
        try {
            status = d->getObject("requestStatus");
            responseData = d->getObject("responseData");
        } catch (...) {
        }
        // Three states: an answer without a readable result counts as neither accepted nor refused
        // for a program scene request.
        std::optional<bool> result;
        int code = -1;
        std::string comment;
        if (status) {
            try {
                result = status->getValue<bool>("result");
            } catch (...) {
            }
            try {
                if (status->has("code")) code = status->getValue<int>("code");
            } catch (...) {
            }
            comment = obsText(status, "comment");
        }
        const std::string busyText = requestType + " answered 207" + (comment.empty() ? "" : ": " + comment);

        const auto pending = s.pendingReads.find(id);
        if (pending != s.pendingReads.end()) {
            // Copied, not referenced, because the erase on the next line destroys the entry.
            const auto [kind, context] = pending->second;
            s.pendingReads.erase(pending);
            // Each answer extends the limit, so a long list of inputs may take more than 5 s in
            // total; only 5 s of silence fail the read.
            s.readDeadline = s.now + seconds(5);
            const bool changing = collectionChanging_.load();
            if (!changing && code != 207) {
                if (result && *result) {
                    std::vector<std::string> names;
                    applyResponse(kind, context, responseData, names);
                    try {
                        // These are registered before the check for an empty map below, so a read
                        // with three inputs ends only after three more answers.
                        for (const auto& name : names)
                            sendTracked(s, socket, InputMute, "GetInputMute", obsObject("inputName", name), name);
                    } catch (...) {
                        s.stopRequested = true;
                    }
                } else if (kind == SceneList || kind == InputList) {
                    logger().warning("OBS " + requestType + " failed: code " + std::to_string(code) +
                                     (comment.empty() ? "" : " " + previewText(comment)));
                }
            } else if (!changing && code == 207 && (kind == InputList || kind == InputMute)) {
                // With code 207 for input data the rest of the state is still usable, so the read
                // goes on and is repeated later. The first reason is kept for the log.
                s.busy = true;
                if (s.failureReason.empty()) s.failureReason = busyText;
            } else {
                // A 207 for the other reads, or an answer during a collection change, spoils the
                // whole read. Abandoning the rest empties the map, so evaluateReadiness runs at
                // once.
                if (!s.readFailed) {
                    s.readFailed = true;
                    s.failureReason = code == 207 ? busyText : "scene collection is changing";
                }
                s.abandonPending();
            }
            if (s.readInFlight && s.pendingReads.empty() && !s.stopRequested) evaluateReadiness(s);
            return;
        }
        if (s.ignoredIds.count(id) > 0) return;

        const auto program = s.programRequests.find(id);
        if (program != s.programRequests.end()) {
            const auto [scene, previous] = program->second;
            s.programRequests.erase(program);
            if (result && !*result) {
                std::lock_guard<std::mutex> lock(stateMutex_);
                const auto last = std::find(recentProgramScenes_.rbegin(), recentProgramScenes_.rend(), scene);
                // Removes the latest entry for the refused scene. base() points one past a reverse
                // iterator's element, hence the std::next: for A, B, A and scene A it erases the
                // last A and leaves A, B.
                if (last != recentProgramScenes_.rend()) recentProgramScenes_.erase(std::next(last).base());
            } else if (result && *result && !previous.empty()) {
                bool toPreview = false;
                {
                    std::lock_guard<std::mutex> lock(stateMutex_);
                    // The scene that was on air goes to preview only in studio mode, outside a
                    // collection change, and if it is not there already.
                    toPreview = studioModeEnabled_ && !collectionChanging_.load() && previewScene_ != previous;
                }
                if (toPreview) {
                    // Queued rather than sent here, so it goes through sendQueued on a later pass
                    // and obeys the same holds as other requests.
                    enqueueRequest("SetCurrentPreviewScene", obsObject("sceneName", previous), {});
                    logger().information("OBS active '" + previewText(scene) + "' accepted: '" +
                                         previewText(previous) + "' (was on air) goes to preview");
                }
            }
        }
        // Answers can carry secrets (a stream key): only their size is logged.
        std::string line = "OBS response: " + requestType + " result=" +
                           (result ? (*result ? "true" : "false") : "?") + " code=" + std::to_string(code);
        if (!comment.empty()) line += " " + comment;
        if (responseData) line += " data=" + std::to_string(compactJson(responseData).size()) + " bytes";
        logger().information(line);
    } catch (...) {
    }
}

} // namespace tvq::nodes
