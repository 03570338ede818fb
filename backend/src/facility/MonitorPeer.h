#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _GstElement GstElement;

namespace tvq {

// One WebRTC peer connection with a single send-only Opus track (GStreamer webrtcbin:
// appsrc -> rtpopuspay -> webrtcbin). Already-encoded Opus frames go in through pushOpus;
// the offer, the local candidates and the connection state come out through the hooks,
// which run on GStreamer's threads.
class MonitorPeer {
public:
    struct Hooks {
        std::function<void(const std::string& sdp)> offer;
        std::function<void(const std::string& candidate, const std::string& mid)> candidate;
        std::function<void(int state)> state; // 0 new ... 5 closed
        std::function<void(const std::string& text)> answerFailed;
    };
    struct Settings {
        uint32_t ssrc = 0;
        std::string stun;         // "stun:host:port" or "stun://host:port"; empty: none
        std::string localAddress; // the one address ICE gathers on; empty: every interface
    };

    static constexpr const char* kMid = "audio";
    static constexpr int kPayloadType = 111;
    static constexpr const char* kCname = "monitor-audio";

    // Builds the pipeline; throws std::runtime_error when an element or link is missing.
    MonitorPeer(const Settings& settings, Hooks hooks);
    ~MonitorPeer();
    MonitorPeer(const MonitorPeer&) = delete;
    MonitorPeer& operator=(const MonitorPeer&) = delete;

    // Starts the pipeline; the offer follows through the hooks. Throws std::runtime_error.
    void start();
    void setRemoteAnswer(const std::string& sdp);
    void addRemoteCandidate(const std::string& candidate, const std::string& mid);
    // Hands one 20 ms Opus frame to the track; never blocks. False (frame lost) until the
    // connection is up and after it closed; a full queue drops the oldest frame.
    bool pushOpus(const uint8_t* data, std::size_t length);
    // Stops the pipeline and detaches the hooks; idempotent.
    void close();

    // Once per process, before the first pipeline.
    static void initLibrary();

    struct Signals; // what the GStreamer callbacks hold

private:
    GstElement* pipeline_ = nullptr;
    GstElement* webrtc_ = nullptr;
    GstElement* source_ = nullptr;
    std::shared_ptr<Signals> signals_;
    std::vector<unsigned long> handlers_; // signal handler ids on webrtc_
    uint64_t nextPts_ = ~uint64_t(0);     // stamp of the next frame (receive thread only); none yet
};

// The STUN text as the ICE agent wants it ("stun://host:port"); empty stays empty.
std::string stunServerUrl(const std::string& text);

} // namespace tvq
