// The node: lifecycle, tree, set and subscriptions. Writes only queue requests for the worker.

#include "nodes/video/ObsStudioImpl.h"

#include "core/PrintablePreview.h"
#include "nodes/common/ActionAnswer.h"
#include "nodes/common/BoolWord.h"
#include "nodes/common/ParseJsonObject.h"
#include "nodes/common/TreeBuilders.h"
#include "nodes/video/ObsProtocol.h"

#include <Poco/JSON/Array.h>

#include <chrono>

namespace tvq::nodes {

namespace {

using Clock = std::chrono::steady_clock;

// The array pointer is shared, so the leaf lands in the caller's array. A writable leaf has no
// "readonly" member at all.
void addValueLeaf(Poco::JSON::Array::Ptr children, const std::string& name, bool value, bool readonly) {
    Poco::JSON::Object::Ptr leaf = new Poco::JSON::Object;
    leaf->set("name", name);
    leaf->set("type", "boolean");
    leaf->set("value", value);
    if (readonly) leaf->set("readonly", true);
    children->add(leaf);
}

} // namespace

ObsStudioImpl::ObsStudioImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                             Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

// The worker's callbacks capture this, so it has to be stopped while the members still exist. The
// qualified name makes plain that no override of a derived class runs here.
ObsStudioImpl::~ObsStudioImpl() { ObsStudioImpl::disconnect(); }

// Built once on first use, so the reference stays valid and the four getters below agree with each
// other.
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

// True says only that the start was requested. Whether the connection succeeds shows later in
// state(), and set() refuses writes until that is Connected.
bool ObsStudioImpl::connect() {
    worker_.start([this] { setState(Connecting); }, [this] { runWorker(); },
                  [this](const std::string& reason) { markFailed("worker thread could not start: " + reason); });
    return true;
}

void ObsStudioImpl::disconnect() {
    worker_.stop([this] { waker_.wake(); },
                 [this] {
                     {
                         // ready_ falls together with the cached values under one lock, so tree()
                         // and subscribe() do not see a half-cleared state. lastProgramRequest_
                         // can stay, as it is only consulted while recentProgramScenes_ has
                         // entries.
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

// The callers here have released stateMutex_ before they come in, so the two mutexes are not
// nested and need no lock order.
void ObsStudioImpl::enqueueRequest(std::string requestType, Poco::JSON::Object::Ptr requestData,
                                   std::string previousScene) {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Beyond kMaxQueued the oldest requests are dropped, so the newest wishes survive a burst.
        requestQueue_.push_back({std::move(requestType), std::move(requestData), std::move(previousScene)});
        while (requestQueue_.size() > kMaxQueued) requestQueue_.pop_front();
    }
    // Waking after the lock is released spares the worker a wait for queueMutex_.
    waker_.wake();
}

std::size_t ObsStudioImpl::queuedRequests() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return requestQueue_.size();
}

Poco::JSON::Array::Ptr ObsStudioImpl::tree() {
    std::string current, preview;
    bool studio = false, streaming = false, recording = false, paused = false;
    std::vector<std::string> scenes;
    std::vector<InputEntry> inputs;
    {
        // Copies everything in one go, so the leaves fit together and the JSON is built without
        // holding up other users of stateMutex_.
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
        // Both flags are derived by comparing names, so no separate flag per scene has to be kept
        // in step with currentScene_ and previewScene_.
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

// Compares with the scene requested last, not just the one reported. With "A" on air, a request
// for "B" is queued with previous "A"; a second "B" soon after is skipped; then "A" is queued with
// previous "B", although currentScene_ may still say "A".
bool ObsStudioImpl::selectScene(const std::string& leaf, const std::string& scene, const std::string& value) {
    // A rule's off value ("0", "false", "off", "no") selects nothing; any other value, the empty
    // one and a MIDI key's "127" included, selects the scene.
    if (isFalsyText(value)) {
        logger().information("OBS " + leaf + " '" + previewText(scene) + "': value " + previewText(value) +
                             " selects no scene - ignored");
        return true;
    }
    if (leaf == "preview") {
        enqueueRequest("SetCurrentPreviewScene", obsObject("sceneName", scene), {});
        return true;
    }
    std::string previous;
    bool onAir = false;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
        // After 30 seconds without a new program request the remembered ones no longer count, and
        // currentScene_ decides again.
        if (!recentProgramScenes_.empty() && now - lastProgramRequest_ > int64_t(30) * 1000000000)
            recentProgramScenes_.clear();
        const std::string expected = recentProgramScenes_.empty() ? currentScene_ : recentProgramScenes_.back();
        // While the node is not ready or the collection is changing, onAir stays false and
        // previous empty, so the request goes out even for the scene last known as current.
        if (ready_ && !collectionChanging_.load()) {
            onAir = expected == scene;
            previous = expected;
        }
        // Recorded under the same lock as the comparison, so of two simultaneous calls for one
        // scene on a ready node the second finds it already expected.
        if (!onAir) {
            recentProgramScenes_.push_back(scene);
            lastProgramRequest_ = now;
            // Drops the oldest entry; back(), the expected scene, is not affected.
            if (recentProgramScenes_.size() > 32) recentProgramScenes_.erase(recentProgramScenes_.begin());
        }
    }
    if (onAir) {
        logger().information("OBS active '" + previewText(scene) + "': already the program scene - nothing to do");
        return true;
    }
    enqueueRequest("SetCurrentProgramScene", obsObject("sceneName", scene), previous);
    return true;
}

// True means the write was accepted, in most cases by queueing a request. It does not tell whether
// OBS carried it out.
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
        // Searching from the end allows slashes in names: "/scenes/A/B/active" has its last slash
        // at 11, so the segment is the 3 characters from 8, "A/B".
        const std::size_t last = p.rfind('/');
        // Both prefixes have 8 characters, so a last slash below 9 means that the name is empty or
        // the leaf is missing, as in "/scenes/active".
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
            Poco::JSON::Object::Ptr data = obsObject("inputName", segment);
            data->set("inputMuted", on);
            enqueueRequest("SetInputMute", data, {});
        } else if (p == "/studioModeEnabled") {
            enqueueRequest("SetStudioModeEnabled", obsObject("studioModeEnabled", on), {});
        } else {
            enqueueRequest(on ? "StartRecord" : "StopRecord", nullptr, {});
        }
        return true;
    }
    // Any path not matched above names the request itself: "/StartStream" queues StartStream, with
    // the value as its JSON data. p is not empty here, so p[0] exists.
    const std::string requestType = p[0] == '/' ? p.substr(1) : p;
    if (requestType.empty()) return false;
    enqueueRequest(requestType, value.empty() ? nullptr : parseJsonObject(value), {});
    logger().information("OBS request " + requestType);
    return true;
}

// The answer carries only the path; the reason for a refusal is not passed on from set().
Poco::JSON::Object::Ptr ObsStudioImpl::action(const std::string& path, const std::string& value) {
    if (set(path, value)) return actionAnswer(true, {});
    return actionFailure("OBS action failed (path '" + path + "')");
}

bool ObsStudioImpl::subscribe(const std::string& path, ValueCallback callback) {
    const bool hasCallback = static_cast<bool>(callback);
    // Registered before the current value is read, so a change arriving in between already finds
    // the subscriber.
    subscribers_.add(path, std::move(callback));
    std::string value;
    bool found = false;
    {
        // Testing ready_ and noting the path happen under one lock. Otherwise the node could
        // become ready between the two and the path would be noted too late.
        std::lock_guard<std::mutex> lock(stateMutex_);
        if (ready_)
            found = readPath(path, value);
        else
            pendingInitial_.insert(path);
    }
    // Called without stateMutex_, which is not recursive: a callback that calls tree() would
    // otherwise block itself.
    if (found && hasCallback) subscribers_.notify(path, value);
    return true;
}

// The pending entry goes first, so no initial value stays due for a removed path. The result is
// that of the subscriber list alone.
bool ObsStudioImpl::unsubscribe(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        pendingInitial_.erase(path);
    }
    return subscribers_.remove(path);
}

} // namespace tvq::nodes
