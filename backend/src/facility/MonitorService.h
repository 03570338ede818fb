#pragma once
#include "facility/MonitorLimits.h"
#include "facility/MonitorStartParams.h"

#include <Poco/Logger.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace tvq {

class MonitorSession;

// The audio monitor: at most one session per browser connection, keyed by the WebSocket
// subscriber id. A session ends when its browser stops it, starts another, closes its
// connection, or when its peer connection fails. The number of sessions is bounded in total,
// per client and by the descriptors left (MonitorLimits); a start past a bound is refused
// with a "tolvareen.monitor.error" that says which.
class MonitorService {
public:
    using StartParams = MonitorStartParams;
    using Send = std::function<void(const std::string&)>;

    explicit MonitorService(Poco::Logger& logger);
    ~MonitorService();
    MonitorService(const MonitorService&) = delete;
    MonitorService& operator=(const MonitorService&) = delete;

    // "audio.stun" and "audio.interface"; sessions created afterwards use them.
    void setConfig(const std::string& stun, const std::string& interfaceText);

    // Bounds for sessions started afterwards; the defaults of MonitorLimits until then.
    void setLimits(const MonitorLimits& limits);

    // client names who asks (browser address or proxied user) for the per-client bound.
    bool startSession(uint64_t key, const StartParams& params, Send send, const std::string& client = {});
    void setAnswer(uint64_t key, const std::string& sdp);
    void addCandidate(uint64_t key, const std::string& candidate, const std::string& mid);
    void stopSession(uint64_t key);
    void stopAll();

    std::size_t sessionCount() const;

private:
    using SessionPtr = std::shared_ptr<MonitorSession>;
    SessionPtr find(uint64_t key) const;
    // With mutex_ held: why a session for key and client may not start (one running under
    // key is replaced, so it does not count); empty when it may.
    std::string refusalLocked(uint64_t key, const std::string& client, std::size_t openDescriptors) const;
    // Stops the session of a failed peer connection, on the service's own thread: the
    // failure is reported on a GStreamer thread, which must not tear its pipeline down.
    void reapLoop();

    Poco::Logger& logger_;
    mutable std::mutex mutex_; // guards sessions_, stun_, interface_
    std::map<uint64_t, SessionPtr> sessions_;
    std::string stun_;
    std::string interface_;
    MonitorLimits limits_;
    std::atomic<bool> refusing_{false}; // a refusal was logged; set back by the next start

    struct Reaper {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::pair<uint64_t, std::weak_ptr<MonitorSession>>> failed;
        bool stopping = false;
    };
    std::shared_ptr<Reaper> reaper_;
    std::thread reapThread_;
};

} // namespace tvq
