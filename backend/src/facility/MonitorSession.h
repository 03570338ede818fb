#pragma once
#include "facility/MonitorStartParams.h"

#include <Poco/Logger.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tvq {

class MonitorPeer;

// One browser's monitor: a WebRTC peer connection with one send-only Opus track, and the
// receive thread that turns a channel pair of the multicast stream into that track's audio.
class MonitorSession {
public:
    using Send = std::function<void(const std::string&)>;

    MonitorSession(uint64_t key, MonitorStartParams params, Send send, std::string interfaceText, std::string stun,
                   Poco::Logger& logger);
    ~MonitorSession();
    MonitorSession(const MonitorSession&) = delete;
    MonitorSession& operator=(const MonitorSession&) = delete;

    // Called (on a GStreamer thread) when the peer connection fails; set before start.
    void setOnPeerFailed(std::function<void()> onFailed) { onPeerFailed_ = std::move(onFailed); }

    // Who asked for the session, for the service's per-client bound; set before start.
    void setClient(std::string client) { client_ = std::move(client); }
    const std::string& client() const { return client_; }

    bool start();
    void setRemoteAnswer(const std::string& sdp);
    void addRemoteCandidate(const std::string& candidate, const std::string& mid);
    // Ends the receive thread (bounded by its 200 ms receive timeout) and closes the peer.
    void stop();

    uint64_t key() const { return key_; }
    // True while the receive thread runs (it may end early by itself, see rxLoop).
    bool receiving() const { return receiving_.load(); }
    // Sample frames taken from the stream so far.
    uint64_t sampleFramesRead() const { return framesRead_.load(); }

    static uint32_t ssrcFor(uint64_t key);
    static const char* stateName(int state);

private:
    void rxLoop();
    std::shared_ptr<MonitorPeer> currentPeer();

    const uint64_t key_;
    const MonitorStartParams params_;
    const Send send_;
    const std::string interface_;
    const std::string stun_;
    Poco::Logger& logger_;
    std::function<void()> onPeerFailed_;
    std::string client_;

    std::atomic<bool> running_{false};
    std::atomic<bool> receiving_{false};
    std::atomic<uint64_t> framesRead_{0};
    std::thread thread_;

    std::mutex mutex_; // guards peer_
    std::shared_ptr<MonitorPeer> peer_;
    MonitorPeer* track_ = nullptr; // the receive thread's view of peer_, valid until stop joins it
};

} // namespace tvq
