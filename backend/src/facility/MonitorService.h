#pragma once
#include "facility/MonitorStartParams.h"

#include <Poco/Logger.h>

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
// connection, or when its peer connection fails.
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

    bool startSession(uint64_t key, const StartParams& params, Send send);
    void setAnswer(uint64_t key, const std::string& sdp);
    void addCandidate(uint64_t key, const std::string& candidate, const std::string& mid);
    void stopSession(uint64_t key);
    void stopAll();

    std::size_t sessionCount() const;

private:
    using SessionPtr = std::shared_ptr<MonitorSession>;
    SessionPtr find(uint64_t key) const;
    // Stops the session of a failed peer connection, on the service's own thread: the
    // failure is reported on a GStreamer thread, which must not tear its pipeline down.
    void reapLoop();

    Poco::Logger& logger_;
    mutable std::mutex mutex_; // guards sessions_, stun_, interface_
    std::map<uint64_t, SessionPtr> sessions_;
    std::string stun_;
    std::string interface_;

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
