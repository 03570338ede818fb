#include "nodes/video/ObsStudioImpl.h"

#include "core/PrintablePreview.h"
#include "nodes/common/ActionAnswer.h"
#include "nodes/common/BoolWord.h"
#include "nodes/common/ParseJsonObject.h"
#include "nodes/common/RetryPause.h"
#include "nodes/common/TreeBuilders.h"
#include "nodes/common/WsJsonExchange.h"
#include "nodes/common/WsMessageBuffer.h"
#include "nodes/video/ObsProtocol.h"
#include "poco-ws-fix/WsHandshake.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Array.h>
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

const char* boolFlagText(bool flag) { return flag ? "1" : "0"; }

std::string textOr(const Poco::JSON::Object::Ptr& object, const std::string& key, const std::string& fallback = {}) {
    try {
        if (object && object->has(key)) return object->getValue<std::string>(key);
    } catch (...) {
    }
    return fallback;
}

bool boolOr(const Poco::JSON::Object::Ptr& object, const std::string& key, bool fallback) {
    try {
        if (object && object->has(key)) return object->getValue<bool>(key);
    } catch (...) {
    }
    return fallback;
}

// The "sceneName" texts of the array's object elements; unreadable or empty names skipped.
std::vector<std::string> sceneNames(const Poco::JSON::Array::Ptr& array) {
    std::vector<std::string> names;
    if (!array) return names;
    for (std::size_t i = 0; i < array->size(); ++i) {
        const Poco::JSON::Object::Ptr scene = array->getObject(i);
        const std::string name = textOr(scene, "sceneName");
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

Poco::JSON::Array::Ptr arrayOf(const Poco::JSON::Object::Ptr& object, const std::string& key) {
    try {
        return object->getArray(key);
    } catch (...) {
        return nullptr;
    }
}

void addValueLeaf(Poco::JSON::Array::Ptr children, const std::string& name, bool value, bool readonly) {
    Poco::JSON::Object::Ptr leaf = new Poco::JSON::Object;
    leaf->set("name", name);
    leaf->set("type", "boolean");
    leaf->set("value", value);
    if (readonly) leaf->set("readonly", true);
    children->add(leaf);
}

Poco::JSON::Object::Ptr oneMember(const std::string& key, const Poco::Dynamic::Var& value) {
    Poco::JSON::Object::Ptr object = new Poco::JSON::Object;
    object->set(key, value);
    return object;
}

std::string compactJson(const Poco::JSON::Object::Ptr& object) {
    std::ostringstream out;
    object->stringify(out);
    return out.str();
}

seconds retryDelay(int attempts) {
    if (attempts <= 1) return seconds(1);
    if (attempts == 2) return seconds(2);
    if (attempts == 3) return seconds(4);
    return seconds(5);
}

} // namespace

// What the worker keeps for one connection.
struct ObsStudioImpl::Session {
    uint64_t requestCounter = 0;
    std::map<std::string, std::pair<int, std::string>> pendingReads;
    std::set<std::string> ignoredIds;
    std::map<std::string, std::pair<std::string, std::string>> programRequests;
    bool readInFlight = false;
    bool readFailed = false;
    std::string failureReason;
    bool busy = false;
    bool announced = false;
    bool stopRequested = false;
    int attempts = 0;
    bool needInitialRead = true;
    Clock::time_point now = Clock::now();
    Clock::time_point nextInitialRead = now;
    Clock::time_point rereadWindowStart = now;
    Clock::time_point readDeadline = now;
    Clock::time_point holdUntil = now;
    Clock::time_point changingSince = now;

    std::string nextId() { return std::to_string(++requestCounter); }

    void abandonPending() {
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
        if (attempts == 1 || attempts % 12 == 0)
            logger.warning(what + failureReason + ") - asking again in " + std::to_string(delay.count()) + " s");
    }

    void scheduleReread(milliseconds delay) {
        if (!needInitialRead) {
            needInitialRead = true;
            rereadWindowStart = now;
        }
        nextInitialRead = std::max(nextInitialRead, std::min(rereadWindowStart + seconds(3), now + delay));
    }
};

ObsStudioImpl::ObsStudioImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                             Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

ObsStudioImpl::~ObsStudioImpl() { ObsStudioImpl::disconnect(); }

const NodeTypeInfo& ObsStudioImpl::typeInfo() {
    static const NodeTypeInfo info{
        "obs-studio",
        "OBS Studio",
        "OBS WebSocket v5 \u2014 persistente Verbindung, Live-Events (Scenes/Outputs/Inputs), Steuerung via set()",
        4455,
        Tcp,
        InOut};
    return info;
}

std::string ObsStudioImpl::type() const { return typeInfo().type; }
std::string ObsStudioImpl::displayName() const { return typeInfo().displayName; }
NodeTransport ObsStudioImpl::transport() const { return typeInfo().transport; }
NodeDirection ObsStudioImpl::direction() const { return typeInfo().direction; }

// ---- lifecycle ---------------------------------------------------------------------------

bool ObsStudioImpl::connect() {
    worker_.start([this] { setState(Connecting); }, [this] { runWorker(); },
                  [this](const std::string& reason) { markFailed("worker thread could not start: " + reason); });
    return true;
}

void ObsStudioImpl::disconnect() {
    worker_.stop([this] { waker_.wake(); },
                 [this] {
                     {
                         std::lock_guard<std::mutex> state(stateMutex_);
                         ready_ = false;
                         currentScene_.clear();
                         previewScene_.clear();
                         studioModeEnabled_ = streaming_ = recording_ = recordingPaused_ = false;
                         scenes_.clear();
                         inputs_.clear();
                         recentProgramScenes_.clear();
                     }
                     collectionChanging_.store(false);
                     StubNode::disconnect();
                 });
}

void ObsStudioImpl::runWorker() {
    WsMessageBuffer buffer;
    while (worker_.running().load()) {
        std::unique_ptr<Poco::Net::HTTPClientSession> session;
        std::unique_ptr<WsFrameSocket> socket;
        try {
            session = std::make_unique<Poco::Net::HTTPClientSession>(host(), port());
            session->setTimeout(Poco::Timespan(3, 0));
            Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, "/", Poco::Net::HTTPMessage::HTTP_1_1);
            Poco::Net::HTTPResponse response;
            socket = WsHandshake::connect(*session, request, response);
            socket->setReceiveTimeout(Poco::Timespan(3, 0));
            socket->setSendTimeout(Poco::Timespan(3, 0));
            buffer.message.clear();
            const auto hello = receiveJson(buffer, *socket, false);
            sendJson(*socket, obsIdentify(hello, password(), kObsEventSubscriptions));
            checkObsIdentified(receiveJson(buffer, *socket, false));
            socket->setReceiveTimeout(Poco::Timespan(1, 0));
            setState(Connecting);
        } catch (const Poco::Exception& e) {
            logger().warning("OBS connect failed: " + e.displayText());
            setState(Failed);
            pauseWhileRunning(worker_.running());
            continue;
        } catch (...) {
            setState(Failed);
            pauseWhileRunning(worker_.running());
            continue;
        }

        collectionChanging_.store(false);
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            recentProgramScenes_.clear();
        }
        serveConnection(*socket, buffer);

        try {
            const unsigned char normalClosure[2] = {0x03, 0xE8};
            socket->sendFrame(normalClosure, 2, WsFrameSocket::FrameFin | WsFrameSocket::OpClose);
        } catch (...) {
        }
        try {
            socket->close();
        } catch (...) {
        }
        setState(Disconnected);
        if (worker_.running().load()) pauseWhileRunning(worker_.running());
    }
}

// ---- worker: reads, queue, answers ---------------------------------------------------------

void ObsStudioImpl::sendTracked(Session& s, WsFrameSocket& socket, int kind, const std::string& requestType,
                                Poco::JSON::Object::Ptr data, const std::string& context) {
    const std::string id = s.nextId();
    sendJson(socket, buildObsRequest(requestType, id, data));
    s.pendingReads[id] = {kind, context};
}

void ObsStudioImpl::startInitialRead(Session& s, WsFrameSocket& socket) {
    s.pendingReads.clear();
    s.readFailed = false;
    s.busy = false;
    s.failureReason.clear();
    s.readInFlight = true;
    s.needInitialRead = false;
    s.readDeadline = s.now + seconds(5);
    sendTracked(s, socket, SceneList, "GetSceneList", nullptr, {});
    sendTracked(s, socket, StreamStatus, "GetStreamStatus", nullptr, {});
    sendTracked(s, socket, RecordStatus, "GetRecordStatus", nullptr, {});
    sendTracked(s, socket, StudioMode, "GetStudioModeEnabled", nullptr, {});
    sendTracked(s, socket, InputList, "GetInputList", nullptr, {});
}

void ObsStudioImpl::evaluateReadiness(Session& s) {
    s.readInFlight = false;
    s.pendingReads.clear();
    if (s.readFailed) {
        ++s.attempts;
        s.scheduleRetry(logger(), "OBS not ready (");
        return;
    }
    const int old = s.attempts;
    s.attempts = s.busy ? old + 1 : 0;
    std::size_t sceneCount = 0;
    std::size_t inputCount = 0;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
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
    if (s.busy) s.scheduleRetry(logger(), "OBS not fully ready (");
}

bool ObsStudioImpl::sendQueued(Session& s, WsFrameSocket& socket) {
    std::deque<QueuedRequest> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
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
            for (auto it = batch.rbegin(); it != batch.rend(); ++it) requestQueue_.push_front(std::move(*it));
            while (requestQueue_.size() > kMaxQueued) requestQueue_.pop_front();
            return false;
        }
        if (request.requestType == "SetCurrentProgramScene") {
            const std::string scene = textOr(request.requestData, "sceneName");
            if (!scene.empty()) {
                if (s.programRequests.size() > 64) s.programRequests.clear();
                s.programRequests[id] = {scene, request.previousScene};
            }
        }
        batch.pop_front();
    }
    return true;
}

void ObsStudioImpl::serveConnection(WsFrameSocket& socket, WsMessageBuffer& buffer) {
    Session s;
    while (worker_.running().load() && !s.stopRequested) {
        s.now = Clock::now();
        if (collectionChanging_.load() && s.now - s.changingSince > seconds(60)) {
            collectionChanging_.store(false);
            logger().warning("OBS: no CurrentSceneCollectionChanged within 60 s - requests resume");
            s.needInitialRead = true;
            s.rereadWindowStart = s.nextInitialRead = s.holdUntil = s.now;
        }
        if (s.readInFlight && s.now > s.readDeadline) {
            s.readFailed = true;
            s.failureReason = "no answer within 5 s";
            s.abandonPending();
            evaluateReadiness(s);
        }
        try {
            if (!s.readInFlight && s.needInitialRead && !collectionChanging_.load() && s.now >= s.nextInitialRead)
                startInitialRead(s, socket);
        } catch (...) {
            return;
        }
        if (s.announced && !collectionChanging_.load() && s.now >= s.holdUntil && !sendQueued(s, socket)) return;

        Clock::time_point wakeAt = s.now + seconds(1);
        if (collectionChanging_.load()) wakeAt = std::min(wakeAt, s.changingSince + seconds(60));
        if (s.readInFlight)
            wakeAt = std::min(wakeAt, s.readDeadline);
        else if (s.needInitialRead && !collectionChanging_.load())
            wakeAt = std::min(wakeAt, s.nextInitialRead);
        if (s.announced && !collectionChanging_.load() && s.now < s.holdUntil && queuedRequests() > 0)
            wakeAt = std::min(wakeAt, s.holdUntil);
        const auto waitUs = std::max<int64_t>(
            1000, std::chrono::duration_cast<std::chrono::microseconds>(wakeAt - s.now).count());

        Poco::JSON::Object::Ptr message;
        try {
            if (!waitReadable(waker_, socket, Poco::Timespan(waitUs))) continue;
            message = receiveJson(buffer, socket, false);
            if (!message) return;
        } catch (const Poco::TimeoutException&) {
            continue;
        } catch (...) {
            return;
        }
        const std::optional<int> op = readObsOp(message);
        if (!op) continue;
        s.now = Clock::now();
        if (*op == 5) handleEventMessage(s, message);
        if (*op == 7) handleAnswer(s, socket, message);
    }
}

void ObsStudioImpl::handleEventMessage(Session& s, const Poco::JSON::Object::Ptr& message) {
    try {
        const Poco::JSON::Object::Ptr d = message->getObject("d");
        if (!d) return;
        const std::string eventType = textOr(d, "eventType");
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
        s.now = Clock::now();
        if (flags & kCollectionChanging) {
            collectionChanging_.store(true);
            s.changingSince = s.now;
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
            s.nextInitialRead = s.now + milliseconds(500);
            s.holdUntil = s.now + milliseconds(700);
            logger().information("OBS: scene collection changed - reading scenes and inputs again");
        } else if (flags & kReread) {
            s.scheduleReread(milliseconds(400));
        }
    } catch (...) {
    }
}

void ObsStudioImpl::handleAnswer(Session& s, WsFrameSocket& socket, const Poco::JSON::Object::Ptr& message) {
    try {
        const Poco::JSON::Object::Ptr d = message->getObject("d");
        if (!d) return;
        const std::string requestType = textOr(d, "requestType", "?");
        const std::string id = textOr(d, "requestId");
        Poco::JSON::Object::Ptr status;
        Poco::JSON::Object::Ptr responseData;
        try {
            status = d->getObject("requestStatus");
            responseData = d->getObject("responseData");
        } catch (...) {
        }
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
            comment = textOr(status, "comment");
        }
        const std::string busyText = requestType + " answered 207" + (comment.empty() ? "" : ": " + comment);

        const auto pending = s.pendingReads.find(id);
        if (pending != s.pendingReads.end()) {
            const auto [kind, context] = pending->second;
            s.pendingReads.erase(pending);
            s.readDeadline = s.now + seconds(5);
            const bool changing = collectionChanging_.load();
            if (!changing && code != 207) {
                if (result && *result) {
                    std::vector<std::string> names;
                    applyResponse(kind, context, responseData, names);
                    try {
                        for (const auto& name : names)
                            sendTracked(s, socket, InputMute, "GetInputMute", oneMember("inputName", name), name);
                    } catch (...) {
                        s.stopRequested = true;
                    }
                } else if (kind == SceneList || kind == InputList) {
                    logger().warning("OBS " + requestType + " failed: code " + std::to_string(code) +
                                     (comment.empty() ? "" : " " + previewText(comment)));
                }
            } else if (!changing && code == 207 && (kind == InputList || kind == InputMute)) {
                s.busy = true;
                if (s.failureReason.empty()) s.failureReason = busyText;
            } else {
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
                if (last != recentProgramScenes_.rend()) recentProgramScenes_.erase(std::next(last).base());
            } else if (result && *result && !previous.empty()) {
                bool toPreview = false;
                {
                    std::lock_guard<std::mutex> lock(stateMutex_);
                    toPreview = studioModeEnabled_ && !collectionChanging_.load() && previewScene_ != previous;
                }
                if (toPreview) {
                    enqueueRequest("SetCurrentPreviewScene", oneMember("sceneName", previous), {});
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

// ---- device state --------------------------------------------------------------------------

int ObsStudioImpl::handleEvent(const std::string& eventType, const Poco::JSON::Object::Ptr& eventData) {
    if (!eventData) return 0;
    if (eventType == "CurrentProgramSceneChanged") {
        const std::string name = eventData->getValue<std::string>("sceneName");
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            currentScene_ = name;
            recentProgramScenes_.clear();
        }
        notifyPath("/OBS/currentScene", name);
        return 0;
    }
    if (eventType == "CurrentPreviewSceneChanged") {
        const std::string name = eventData->getValue<std::string>("sceneName");
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            previewScene_ = name;
        }
        notifyPath("/OBS/previewScene", name);
        return 0;
    }
    if (eventType == "SceneListChanged") {
        std::vector<std::string> names;
        if (eventData->has("scenes")) {
            const Poco::JSON::Array::Ptr array = eventData->getArray("scenes");
            for (std::size_t i = 0; array && i < array->size(); ++i) {
                const Poco::JSON::Object::Ptr scene = array->getObject(i);
                if (!scene) continue;
                const std::string name = scene->getValue<std::string>("sceneName");
                if (!name.empty()) names.push_back(name);
            }
        }
        std::lock_guard<std::mutex> lock(stateMutex_);
        scenes_ = std::move(names);
        return 0;
    }
    static const std::set<std::string> listChanges = {"SceneCreated",  "SceneRemoved", "SceneNameChanged",
                                                      "InputCreated",  "InputRemoved", "InputNameChanged"};
    if (listChanges.count(eventType) > 0) return kReread;
    if (eventType == "CurrentSceneCollectionChanging") return kCollectionChanging;
    if (eventType == "CurrentSceneCollectionChanged") return kCollectionChanged | kReread;
    if (eventType == "StreamStateChanged") {
        const bool active = eventData->getValue<bool>("outputActive");
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            streaming_ = active;
        }
        notifyPath("/OBS/streaming", boolFlagText(active));
        return 0;
    }
    if (eventType == "RecordStateChanged") {
        const bool active = eventData->getValue<bool>("outputActive");
        const std::string state = eventData->getValue<std::string>("outputState");
        bool paused = false;
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            recording_ = active;
            // Resumed, started or stopped: not paused (a stopped recording is not paused any more).
            recordingPaused_ = state == "OBS_WEBSOCKET_OUTPUT_PAUSED";
            paused = recordingPaused_;
        }
        notifyPath("/OBS/recording", boolFlagText(active));
        notifyPath("/OBS/recordingPaused", boolFlagText(paused));
        return 0;
    }
    if (eventType == "StudioModeStateChanged") {
        const bool enabled = eventData->getValue<bool>("studioModeEnabled");
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            studioModeEnabled_ = enabled;
        }
        notifyPath("/OBS/studioModeEnabled", boolFlagText(enabled));
        return kReread;
    }
    if (eventType == "InputMuteStateChanged") {
        const std::string name = eventData->getValue<std::string>("inputName");
        const bool muted = eventData->getValue<bool>("inputMuted");
        if (name.empty()) return 0;
        std::string alternate;
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            for (auto& input : inputs_)
                if (input.name == name) {
                    input.muted = muted;
                    input.muteKnown = true;
                }
            alternate = alternateSegment(inputNamesLocked(), name);
        }
        notifyPath("/OBS/inputs/" + name + "/muted", boolFlagText(muted));
        if (!alternate.empty()) notifyPath("/OBS/inputs/" + alternate + "/muted", boolFlagText(muted));
        return 0;
    }
    return 0;
}

void ObsStudioImpl::applyResponse(int kind, const std::string& context, const Poco::JSON::Object::Ptr& responseData,
                                  std::vector<std::string>& inputNames) {
    if (!responseData) return;
    std::vector<std::pair<std::string, std::string>> changes;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        const bool wasReady = ready_;
        const auto flag = [&](bool& member, bool value, const char* path) {
            if (wasReady && member != value) changes.emplace_back(path, boolFlagText(value));
            member = value;
        };
        switch (kind) {
        case SceneList: {
            const std::string program = textOr(responseData, "currentProgramSceneName");
            const std::string preview = textOr(responseData, "currentPreviewSceneName");
            std::vector<std::string> names = sceneNames(arrayOf(responseData, "scenes"));
            if (wasReady && program != currentScene_) changes.emplace_back("/OBS/currentScene", program);
            if (wasReady && preview != previewScene_) changes.emplace_back("/OBS/previewScene", preview);
            currentScene_ = program;
            previewScene_ = preview;
            scenes_ = std::move(names);
            break;
        }
        case StreamStatus: flag(streaming_, boolOr(responseData, "outputActive", false), "/OBS/streaming"); break;
        case RecordStatus:
            flag(recording_, boolOr(responseData, "outputActive", false), "/OBS/recording");
            flag(recordingPaused_, boolOr(responseData, "outputPaused", false), "/OBS/recordingPaused");
            break;
        case StudioMode:
            flag(studioModeEnabled_, boolOr(responseData, "studioModeEnabled", false), "/OBS/studioModeEnabled");
            break;
        case InputList: {
            std::vector<InputEntry> fresh;
            const Poco::JSON::Array::Ptr array = arrayOf(responseData, "inputs");
            for (std::size_t i = 0; array && i < array->size(); ++i) {
                const Poco::JSON::Object::Ptr element = array->getObject(i);
                const std::string name = textOr(element, "inputName");
                if (name.empty()) continue;
                InputEntry entry{name, textOr(element, "inputKind"), false, false};
                for (const auto& known : inputs_)
                    if (known.name == name) {
                        entry.muted = known.muted;
                        entry.muteKnown = known.muteKnown;
                    }
                fresh.push_back(std::move(entry));
                inputNames.push_back(name);
            }
            inputs_ = std::move(fresh);
            break;
        }
        case InputMute: {
            if (!responseData->has("inputMuted")) break;
            bool muted = false;
            try {
                muted = responseData->getValue<bool>("inputMuted");
            } catch (...) {
                break;
            }
            const std::string alternate = alternateSegment(inputNamesLocked(), context);
            for (auto& input : inputs_) {
                if (input.name != context) continue;
                if (wasReady && (!input.muteKnown || input.muted != muted)) {
                    changes.emplace_back("/OBS/inputs/" + context + "/muted", boolFlagText(muted));
                    if (!alternate.empty())
                        changes.emplace_back("/OBS/inputs/" + alternate + "/muted", boolFlagText(muted));
                }
                input.muted = muted;
                input.muteKnown = true;
            }
            break;
        }
        default: break;
        }
    }
    for (const auto& [path, value] : changes) notifyPath(path, value);
}

std::vector<std::string> ObsStudioImpl::inputNamesLocked() const {
    std::vector<std::string> names;
    names.reserve(inputs_.size());
    for (const auto& input : inputs_) names.push_back(input.name);
    return names;
}

bool ObsStudioImpl::readPath(const std::string& path, std::string& value) {
    const std::string p = stripObsPrefix(path);
    if (p == "/currentScene") value = currentScene_;
    else if (p == "/previewScene") value = previewScene_;
    else if (p == "/studioModeEnabled") value = boolFlagText(studioModeEnabled_);
    else if (p == "/streaming") value = boolFlagText(streaming_);
    else if (p == "/recording") value = boolFlagText(recording_);
    else if (p == "/recordingPaused") value = boolFlagText(recordingPaused_);
    else if (p.rfind("/inputs/", 0) == 0) {
        const std::string rest = p.substr(8);
        if (rest.size() <= 6 || rest.compare(rest.size() - 6, 6, "/muted") != 0) return false;
        std::string name;
        const SegmentMatch match = resolveSegment(inputNamesLocked(), rest.substr(0, rest.size() - 6), name);
        if (match != SegmentMatch::Exact && match != SegmentMatch::Dashed) return false;
        for (const auto& input : inputs_)
            if (input.name == name) {
                value = boolFlagText(input.muted);
                return true;
            }
        return false;
    } else
        return false;
    return true;
}

bool ObsStudioImpl::resolveName(bool isScene, std::string& segment) {
    SegmentMatch match = SegmentMatch::None;
    std::string name;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        match = resolveSegment(isScene ? scenes_ : inputNamesLocked(), segment, name);
    }
    if (match == SegmentMatch::Dashed) segment = name;
    if (match != SegmentMatch::Ambiguous) return true;
    logger().warning(std::string("OBS ") + (isScene ? "scene" : "input") + " '" + previewText(segment) +
                     "' is ambiguous: several names become this path segment when the interface replaces spaces "
                     "by '-' - nothing sent");
    return false;
}

void ObsStudioImpl::notifyPath(const std::string& path, const std::string& value) {
    const std::string stripped = stripObsPrefix(path);
    subscribers_.notifyEach([&](const std::string& key) -> std::optional<std::string> {
        if (stripObsPrefix(key) == stripped) return value;
        return std::nullopt;
    });
}

void ObsStudioImpl::deliverValues(const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [key, value] : values) subscribers_.notify(key, value);
}

void ObsStudioImpl::enqueueRequest(std::string requestType, Poco::JSON::Object::Ptr requestData,
                                   std::string previousScene) {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        requestQueue_.push_back({std::move(requestType), std::move(requestData), std::move(previousScene)});
        while (requestQueue_.size() > kMaxQueued) requestQueue_.pop_front();
    }
    waker_.wake();
}

std::size_t ObsStudioImpl::queuedRequests() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return requestQueue_.size();
}

// ---- tree, set, subscriptions --------------------------------------------------------------

Poco::JSON::Array::Ptr ObsStudioImpl::tree() {
    std::string current, preview;
    bool studio = false, streaming = false, recording = false, paused = false;
    std::vector<std::string> scenes;
    std::vector<InputEntry> inputs;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        current = currentScene_;
        preview = previewScene_;
        studio = studioModeEnabled_;
        streaming = streaming_;
        recording = recording_;
        paused = recordingPaused_;
        scenes = scenes_;
        inputs = inputs_;
    }
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    addLeaf(children, "state", "string", nodeStateText(state()), true);
    addLeaf(children, "url", "string", "ws://" + host() + ":" + std::to_string(port()), true);
    addLeaf(children, "currentScene", "string", current, true);
    addLeaf(children, "previewScene", "string", preview, true);
    addValueLeaf(children, "studioModeEnabled", studio, false);
    addValueLeaf(children, "streaming", streaming, true);
    addValueLeaf(children, "recording", recording, false);
    addValueLeaf(children, "recordingPaused", paused, true);
    Poco::JSON::Array::Ptr sceneFolders = new Poco::JSON::Array;
    for (const auto& scene : scenes) {
        Poco::JSON::Array::Ptr leaves = new Poco::JSON::Array;
        addValueLeaf(leaves, "active", scene == current, false);
        addValueLeaf(leaves, "preview", scene == preview, false);
        addFolder(sceneFolders, scene, leaves);
    }
    addFolder(children, "scenes", sceneFolders);
    Poco::JSON::Array::Ptr inputFolders = new Poco::JSON::Array;
    for (const auto& input : inputs) {
        Poco::JSON::Array::Ptr leaves = new Poco::JSON::Array;
        addLeaf(leaves, "kind", "string", input.kind, true);
        addValueLeaf(leaves, "muted", input.muted, false);
        addFolder(inputFolders, input.name, leaves);
    }
    addFolder(children, "inputs", inputFolders);
    return deviceTree("OBS", children);
}

bool ObsStudioImpl::selectScene(const std::string& leaf, const std::string& scene, const std::string& value) {
    // A rule's off value ("0", "false", "off", "no") selects nothing; any other value, the empty
    // one and a MIDI key's "127" included, selects the scene.
    if (isFalsyText(value)) {
        logger().information("OBS " + leaf + " '" + previewText(scene) + "': value " + previewText(value) +
                             " selects no scene - ignored");
        return true;
    }
    if (leaf == "preview") {
        enqueueRequest("SetCurrentPreviewScene", oneMember("sceneName", scene), {});
        return true;
    }
    std::string previous;
    bool onAir = false;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
        if (!recentProgramScenes_.empty() && now - lastProgramRequest_ > int64_t(30) * 1000000000)
            recentProgramScenes_.clear();
        const std::string expected = recentProgramScenes_.empty() ? currentScene_ : recentProgramScenes_.back();
        if (ready_ && !collectionChanging_.load()) {
            onAir = expected == scene;
            previous = expected;
        }
        if (!onAir) {
            recentProgramScenes_.push_back(scene);
            lastProgramRequest_ = now;
            if (recentProgramScenes_.size() > 32) recentProgramScenes_.erase(recentProgramScenes_.begin());
        }
    }
    if (onAir) {
        logger().information("OBS active '" + previewText(scene) + "': already the program scene - nothing to do");
        return true;
    }
    enqueueRequest("SetCurrentProgramScene", oneMember("sceneName", scene), previous);
    return true;
}

bool ObsStudioImpl::set(const std::string& path, const std::string& value) {
    if (state() != Connected) {
        logger().warning("OBS set: not connected");
        return false;
    }
    const std::string p = stripObsPrefix(path);
    if (p.empty()) return false;
    const bool isScene = p.rfind("/scenes/", 0) == 0;
    const bool isInput = p.rfind("/inputs/", 0) == 0;
    std::string segment;
    if (isScene || isInput) {
        const std::size_t last = p.rfind('/');
        if (last < 9) return false;
        segment = p.substr(8, last - 8);
        const std::string leaf = p.substr(last + 1);
        if (isScene ? (leaf != "active" && leaf != "preview") : leaf != "muted") return false;
        if (!resolveName(isScene, segment)) return false;
        if (isScene) return selectScene(leaf, segment, value);
    }
    if (isInput || p == "/studioModeEnabled" || p == "/recording") {
        // "1", "true", "on", "yes" in any case switch on; every other value, the empty one too, off.
        const bool on = isOnWord(value);
        if (isInput) {
            Poco::JSON::Object::Ptr data = oneMember("inputName", segment);
            data->set("inputMuted", on);
            enqueueRequest("SetInputMute", data, {});
        } else if (p == "/studioModeEnabled") {
            enqueueRequest("SetStudioModeEnabled", oneMember("studioModeEnabled", on), {});
        } else {
            enqueueRequest(on ? "StartRecord" : "StopRecord", nullptr, {});
        }
        return true;
    }
    const std::string requestType = p[0] == '/' ? p.substr(1) : p;
    if (requestType.empty()) return false;
    enqueueRequest(requestType, value.empty() ? nullptr : parseJsonObject(value), {});
    logger().information("OBS request " + requestType);
    return true;
}

Poco::JSON::Object::Ptr ObsStudioImpl::action(const std::string& path, const std::string& value) {
    if (set(path, value)) return actionAnswer(true, {});
    return actionFailure("OBS action failed (path '" + path + "')");
}

bool ObsStudioImpl::subscribe(const std::string& path, ValueCallback callback) {
    const bool hasCallback = static_cast<bool>(callback);
    subscribers_.add(path, std::move(callback));
    std::string value;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        if (ready_)
            found = readPath(path, value);
        else
            pendingInitial_.insert(path);
    }
    if (found && hasCallback) subscribers_.notify(path, value);
    return true;
}

bool ObsStudioImpl::unsubscribe(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        pendingInitial_.erase(path);
    }
    return subscribers_.remove(path);
}

} // namespace tvq::nodes
