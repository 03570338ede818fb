#pragma once
#include "core/StubNode.h"
#include "nodes/common/NodeWorker.h"
#include "nodes/common/SocketWaker.h"
#include "nodes/common/SubscriberMap.h"

#include <Poco/JSON/Object.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tvq {
class WsFrameSocket;
struct WsMessageBuffer;
} // namespace tvq

namespace tvq::nodes {

// OBS Studio over obs-websocket 5: program and preview scenes, studio mode, stream and
// record state, scenes and audio inputs with their mute state. One worker thread owns
// the WebSocket, reads the whole state after the handshake and after list changes, and
// sends the requests other threads queue.
// Its parts: the node (ObsStudioImpl.cpp), the connection worker (ObsStudioWorker.cpp), the
// device state (ObsStudioState.cpp) and the messages and path names (ObsProtocol).
class ObsStudioImpl : public StubNode {
public:
    ObsStudioImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                  Poco::Logger* logger);
    ~ObsStudioImpl() override;

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;

    bool connect() override;
    // Must not run on the worker thread (it joins it).
    void disconnect() override;
    Poco::JSON::Array::Ptr tree() override;
    Poco::JSON::Object::Ptr action(const std::string& path, const std::string& value) override;
    bool subscribe(const std::string& path, ValueCallback callback) override;
    bool unsubscribe(const std::string& path) override;
    bool set(const std::string& path, const std::string& value) override;

    static constexpr std::size_t kMaxQueued = 256;

    struct InputEntry {
        std::string name;
        std::string kind;
        bool muted = false;
        bool muteKnown = false;
    };

    struct QueuedRequest {
        std::string requestType;
        Poco::JSON::Object::Ptr requestData;
        std::string previousScene; // program requests: the scene expected on air before
    };

    // Read requests of the state: GetSceneList .. GetInputMute.
    enum ReadKind { SceneList = 0, StreamStatus, RecordStatus, StudioMode, InputList, InputMute };

    // Flags of handleEvent: lists must be read again / collection change starts / ends.
    static constexpr int kReread = 1;
    static constexpr int kCollectionChanging = 2;
    static constexpr int kCollectionChanged = 4;

    // Applied by the worker; public so that tests and fuzzing can drive them without OBS.
    int handleEvent(const std::string& eventType, const Poco::JSON::Object::Ptr& eventData);
    void applyResponse(int kind, const std::string& context, const Poco::JSON::Object::Ptr& responseData,
                       std::vector<std::string>& inputNames);
    std::size_t queuedRequests();

private:
    struct Session;

    void enqueueRequest(std::string requestType, Poco::JSON::Object::Ptr requestData, std::string previousScene);
    bool readPath(const std::string& path, std::string& value); // caller holds stateMutex_
    bool resolveName(bool isScene, std::string& segment);
    void notifyPath(const std::string& path, const std::string& value);
    void deliverValues(const std::vector<std::pair<std::string, std::string>>& values);
    std::vector<std::string> inputNamesLocked() const;
    bool selectScene(const std::string& leaf, const std::string& scene, const std::string& value);

    void runWorker();
    void serveConnection(WsFrameSocket& socket, WsMessageBuffer& buffer);
    void sendTracked(Session& s, WsFrameSocket& socket, int kind, const std::string& requestType,
                     Poco::JSON::Object::Ptr data, const std::string& context);
    void startInitialRead(Session& s, WsFrameSocket& socket);
    void evaluateReadiness(Session& s);
    bool sendQueued(Session& s, WsFrameSocket& socket);
    void handleEventMessage(Session& s, const Poco::JSON::Object::Ptr& message);
    void handleAnswer(Session& s, WsFrameSocket& socket, const Poco::JSON::Object::Ptr& message);

    NodeWorker worker_{id_}; // its thread logs for this node

    std::mutex stateMutex_;
    std::string currentScene_;
    std::string previewScene_;
    bool studioModeEnabled_ = false;
    bool streaming_ = false;
    bool recording_ = false;
    bool recordingPaused_ = false;
    std::vector<std::string> scenes_;
    std::vector<InputEntry> inputs_;
    bool ready_ = false;
    std::set<std::string> pendingInitial_;
    std::vector<std::string> recentProgramScenes_;
    int64_t lastProgramRequest_ = 0;
    std::atomic<bool> collectionChanging_{false};

    SubscriberMap subscribers_;

    std::mutex queueMutex_;
    std::deque<QueuedRequest> requestQueue_;

    SocketWaker waker_;
};

} // namespace tvq::nodes
