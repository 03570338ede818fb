#pragma once
#include "core/CappedMap.h"
#include "nodes/console/DhdProtocol.h"

#include <Poco/Logger.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace tvq {
class WsFrameSocket;
struct WsMessageBuffer;
} // namespace tvq

namespace tvq::nodes {

// The level meters of one DHD core: its own authenticated connection reads
// "/audio/levels" once, subscribes to it and hands every changed channel, as one compact
// JSON text, to every listener. Reconnects after failures (3 s apart); a core that
// answers the level read with error 1203 has no meters, and the worker then stays idle
// until it is stopped.
class DhdLevelWorker {
public:
    using Listener = std::function<void(const std::string& levelJson)>;
    // The core numbers its channels; a DHD core meters a few hundred at most. Channels
    // beyond this are passed on to listeners but not kept for the next listener's snapshot.
    static constexpr std::size_t kMaxChannels = 4096;

    // `nodeId`: the node its thread logs for.
    DhdLevelWorker(std::string nodeId, std::string host, uint16_t port, std::string token, Poco::Logger* logger);
    ~DhdLevelWorker();

    DhdLevelWorker(const DhdLevelWorker&) = delete;
    DhdLevelWorker& operator=(const DhdLevelWorker&) = delete;

    void start();
    // Ends the thread: within about 1 s in the live loop, 100 ms in a pause, or after the
    // current connect (up to 5 s). Called on the worker thread it only clears the flag.
    void stop();

    // The new listener first receives every channel known so far, in channel order, on
    // the caller's thread. Listeners live as long as the worker.
    void addListener(Listener listener);
    std::size_t listenerCount() const;

private:
    void run();
    // One connection: false when the core has no level meters (the thread then ends).
    bool serveOnce(WsMessageBuffer& buffer);
    void takeSnapshot(const Poco::JSON::Object::Ptr& reply);
    void liveLoop(WsFrameSocket& socket, WsMessageBuffer& buffer);
    void store(int channel, const ChannelLevel& level);
    void notifyListeners(const std::string& text);
    void pause();

    const std::string nodeId_;
    const std::string host_;
    const uint16_t port_;
    const std::string token_;
    Poco::Logger* logger_;
    std::thread thread_;
    std::atomic<bool> running_{false};

    mutable std::mutex mutex_;
    CappedMap<int, ChannelLevel> levels_;
    std::map<uint64_t, Listener> listeners_;
    uint64_t nextListener_ = 1;
};

} // namespace tvq::nodes
