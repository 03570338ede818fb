// The device state: what OBS's events and state reads change, the values of subscribed
// paths, and the names path segments stand for.

#include "nodes/video/ObsStudioImpl.h"

#include "core/PrintablePreview.h"
#include "nodes/video/ObsProtocol.h"

#include <Poco/JSON/Array.h>

#include <optional>

namespace tvq::nodes {

namespace {

// The text form of a flag in path values; it points to a string literal, so the result stays valid
// without an owner.
const char* boolFlagText(bool flag) { return flag ? "1" : "0"; }

// The "sceneName" texts of the array's object elements; unreadable or empty names skipped.
std::vector<std::string> sceneNames(const Poco::JSON::Array::Ptr& array) {
    std::vector<std::string> names;
    if (!array) return names;
    for (std::size_t i = 0; i < array->size(); ++i) {
        const Poco::JSON::Object::Ptr scene = array->getObject(i);
        const std::string name = obsText(scene, "sceneName");
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

// Turns an exception from the lookup into null. Both users take null as a list without elements,
// so one malformed answer cannot throw out of applyResponse while it is half applied.
Poco::JSON::Array::Ptr arrayOf(const Poco::JSON::Object::Ptr& object, const std::string& key) {
    try {
        return object->getArray(key);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

// Each branch reads its fields before it takes the lock: getValue throws on a missing field, so a
// malformed event leaves the state as it was, and handleEventMessage then treats it as an event
// without flags. Subscribers are told after the lock is released, because stateMutex_ is not
// recursive and a callback may come back into the node.
int ObsStudioImpl::handleEvent(const std::string& eventType, const Poco::JSON::Object::Ptr& eventData) {
    if (!eventData) return 0;
    if (eventType == "CurrentProgramSceneChanged") {
        const std::string name = eventData->getValue<std::string>("sceneName");
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            currentScene_ = name;
            // OBS has now named the scene on air, so the remembered requests are settled. A
            // refusal that arrives later finds no entry in handleAnswer, which accepts that.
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
        // The event brings the whole list, so it replaces scenes_ without a new read. The names
        // are collected outside the lock; an element whose name cannot be read throws before the
        // swap and keeps the old list.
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
    // These events make the worker read the lists again instead of patching scenes_ and inputs_
    // one entry at a time.
    static const std::set<std::string> listChanges = {"SceneCreated",  "SceneRemoved", "SceneNameChanged",
                                                      "InputCreated",  "InputRemoved", "InputNameChanged"};
    if (listChanges.count(eventType) > 0) return kReread;
    if (eventType == "CurrentSceneCollectionChanging") return kCollectionChanging;
    // Both bits are set (4 | 1 = 5). handleEventMessage tests kCollectionChanged before kReread,
    // so the collection's own delays apply, not those of an ordinary reread.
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
            // Copied under the lock, so that the notification below need not read the member
            // without it.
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
        // The event says nothing about the preview scene; the reread gets it with the answer to
        // GetSceneList.
        return kReread;
    }
    if (eventType == "InputMuteStateChanged") {
        const std::string name = eventData->getValue<std::string>("inputName");
        const bool muted = eventData->getValue<bool>("inputMuted");
        if (name.empty()) return 0;
        std::string alternate;
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            // An input not yet in the list changes no entry here, but its subscribers are still
            // notified below. The list read that follows its creation adds the entry.
            for (auto& input : inputs_)
                if (input.name == name) {
                    input.muted = muted;
                    input.muteKnown = true;
                }
            // The second spelling depends on the names of all inputs, so it is worked out while
            // the lock protects inputs_. An empty result means there is no second path to notify.
            alternate = alternateSegment(inputNamesLocked(), name);
        }
        notifyPath("/OBS/inputs/" + name + "/muted", boolFlagText(muted));
        if (!alternate.empty()) notifyPath("/OBS/inputs/" + alternate + "/muted", boolFlagText(muted));
        return 0;
    }
    return 0;
}

// Applies one answer of a state read. Changes are collected under the lock and sent after it is
// released. Before the first complete read (ready_ false) nothing is collected: evaluateReadiness
// then delivers the first values of the waiting paths. Only an InputList answer fills inputNames,
// for which the caller requests the mute states.
void ObsStudioImpl::applyResponse(int kind, const std::string& context, const Poco::JSON::Object::Ptr& responseData,
                                  std::vector<std::string>& inputNames) {
    if (!responseData) return;
    std::vector<std::pair<std::string, std::string>> changes;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        const bool wasReady = ready_;
        // Compares before it assigns, so only real changes are reported: with streaming_ false and
        // an answer of true, "/OBS/streaming" gets "1"; the same answer on the next read sends
        // nothing.
        const auto flag = [&](bool& member, bool value, const char* path) {
            if (wasReady && member != value) changes.emplace_back(path, boolFlagText(value));
            member = value;
        };
        switch (kind) {
        case SceneList: {
            const std::string program = obsText(responseData, "currentProgramSceneName");
            const std::string preview = obsText(responseData, "currentPreviewSceneName");
            std::vector<std::string> names = sceneNames(arrayOf(responseData, "scenes"));
            // Both comparisons need the old members, so they must stay above the assignments.
            if (wasReady && program != currentScene_) changes.emplace_back("/OBS/currentScene", program);
            if (wasReady && preview != previewScene_) changes.emplace_back("/OBS/previewScene", preview);
            currentScene_ = program;
            previewScene_ = preview;
            scenes_ = std::move(names);
            break;
        }
        case StreamStatus: flag(streaming_, obsFlag(responseData, "outputActive", false), "/OBS/streaming"); break;
        case RecordStatus:
            flag(recording_, obsFlag(responseData, "outputActive", false), "/OBS/recording");
            flag(recordingPaused_, obsFlag(responseData, "outputPaused", false), "/OBS/recordingPaused");
            break;
        case StudioMode:
            flag(studioModeEnabled_, obsFlag(responseData, "studioModeEnabled", false), "/OBS/studioModeEnabled");
            break;
        case InputList: {
            // The list is built anew, so removed inputs disappear. Known ones keep their mute
            // state across the reread; a new one starts with muteKnown false until its
            // GetInputMute answer or a mute event arrives.
            std::vector<InputEntry> fresh;
            const Poco::JSON::Array::Ptr array = arrayOf(responseData, "inputs");
            for (std::size_t i = 0; array && i < array->size(); ++i) {
                const Poco::JSON::Object::Ptr element = array->getObject(i);
                const std::string name = obsText(element, "inputName");
                if (name.empty()) continue;
                InputEntry entry{name, obsText(element, "inputKind"), false, false};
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
        // The input is identified by context, the name sendTracked stored with the request. An
        // answer without a readable flag keeps the last known state.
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
                // An unknown state is reported even if the value equals the default: a new input
                // has muted false, and an answer of false still sends "0" once.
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
    // The block above has released stateMutex_, so callbacks run without it.
    for (const auto& [path, value] : changes) notifyPath(path, value);
}

// Reads inputs_ without locking; the caller must hold stateMutex_, which a second lock here would
// deadlock on.
std::vector<std::string> ObsStudioImpl::inputNamesLocked() const {
    std::vector<std::string> names;
    names.reserve(inputs_.size());
    for (const auto& input : inputs_) names.push_back(input.name);
    return names;
}

// Returns false for a path it does not know and leaves value untouched.
bool ObsStudioImpl::readPath(const std::string& path, std::string& value) {
    const std::string p = stripObsPrefix(path);
    if (p == "/currentScene") value = currentScene_;
    else if (p == "/previewScene") value = previewScene_;
    else if (p == "/studioModeEnabled") value = boolFlagText(studioModeEnabled_);
    else if (p == "/streaming") value = boolFlagText(streaming_);
    else if (p == "/recording") value = boolFlagText(recording_);
    else if (p == "/recordingPaused") value = boolFlagText(recordingPaused_);
    else if (p.rfind("/inputs/", 0) == 0) {
        // "/inputs/" has 8 characters and "/muted" 6. "/inputs/Mic/muted" leaves "Mic/muted" (9),
        // and the name is its first 3. The size check rejects an empty name and keeps the
        // subtraction from wrapping below zero. Only the tail is cut, so a name may itself contain
        // '/'.
        const std::string rest = p.substr(8);
        if (rest.size() <= 6 || rest.compare(rest.size() - 6, 6, "/muted") != 0) return false;
        std::string name;
        const SegmentMatch match = resolveSegment(inputNamesLocked(), rest.substr(0, rest.size() - 6), name);
        // An ambiguous segment gives no value, rather than that of an arbitrary input.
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

// Replaces a dashed segment by the real name. Only an ambiguous one is refused: a segment without
// a match stays as it is and returns true, so a name missing from the lists can still be sent to
// OBS.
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

// Both sides are compared without the prefix, so a subscription matches whichever way it was
// written. An empty optional skips that key. Callers must not hold stateMutex_.
void ObsStudioImpl::notifyPath(const std::string& path, const std::string& value) {
    const std::string stripped = stripObsPrefix(path);
    subscribers_.notifyEach([&](const std::string& key) -> std::optional<std::string> {
        if (stripObsPrefix(key) == stripped) return value;
        return std::nullopt;
    });
}

// Uses the keys exactly as they were subscribed, unlike notifyPath; evaluateReadiness passes the
// paths it took from pendingInitial_.
void ObsStudioImpl::deliverValues(const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [key, value] : values) subscribers_.notify(key, value);
}

} // namespace tvq::nodes
