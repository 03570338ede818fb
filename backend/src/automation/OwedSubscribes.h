#pragma once
// Subscribes the store is owed: sources it holds whose subscribe could not be made yet, because
// the request was refused a place among the waits on its device, or the device did not answer
// the subscribe in time (or was away). Each is made again here, never on an HTTP worker:
// - one owed subscribe per source (a source owed again while owed stays one), so there are never
//   more than the store holds;
// - per device, on a thread of its own while it owes anything, one subscribe at a time: a silent
//   device delays no other device's, and a device is never asked more than one at a time;
// - after a subscribe the device did not answer, the device's next one waits a pause that grows
//   from kFirstPause to kLongestPause; once one is made, the rest follow one after another;
// - a device that answers again (its node was added or replaced, another subscribe on it worked)
//   is asked at once.
// The caller's `attempt` makes the subscribe; it owes it again (owe) when the device still did not
// answer, else the source is no longer owed (made, refused for good, or gone).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tvq {

class OwedSubscribes {
public:
    using Clock = std::chrono::steady_clock;
    // One pass of a source's subscribe: `key` the source, `entryId` the store entry it was owed for.
    using Attempt = std::function<void(const std::string& key, const std::string& entryId)>;

    struct Pace {
        std::chrono::milliseconds firstPause;
        std::chrono::milliseconds longestPause;
    };
    // A console that answers again is asked within a few seconds; a silent one costs one lookup
    // (at most its deadline) every few seconds per node, not one per source.
    static constexpr Pace kPace{std::chrono::milliseconds(1000), std::chrono::milliseconds(8000)};

    explicit OwedSubscribes(Attempt attempt, Pace pace = kPace);
    // Stops (see stop).
    ~OwedSubscribes();
    OwedSubscribes(const OwedSubscribes&) = delete;
    OwedSubscribes& operator=(const OwedSubscribes&) = delete;

    // Owes the subscribe of `key` on `device`. `unanswered`: the device did not answer it, so the
    // device is asked again after its pause; otherwise (refused a place) as soon as its turn
    // comes. False after stop, or when no thread could be started for the device.
    bool owe(const std::string& device, const std::string& key, const std::string& entryId, bool unanswered);
    // The source is no longer owed (its entry was removed).
    void drop(const std::string& key);
    // Nothing is owed on the device any more (its node was removed).
    void dropDevice(const std::string& device);
    // The device answers again: its owed subscribes are made now, without a pause.
    void deviceAnswers(const std::string& device);
    // Ends every device's thread after the subscribe under way (the service's stop ends device
    // waits) and forgets what is owed: the next start subscribes every stored source.
    void stop();

    std::size_t owed() const;
    bool isOwed(const std::string& key) const;

private:
    struct Owed {
        std::string device;
        std::string entryId;
        bool underway = false; // its subscribe is being made
        bool reowed = false;   // owed again meanwhile
    };
    struct Device {
        std::list<std::string> keys; // in turn order
        Clock::time_point due{};     // no subscribe before this
        std::chrono::milliseconds pause{0};
        std::thread thread;
    };
    void run(const std::string& device);

    const Attempt attempt_;
    const Pace pace_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::unordered_map<std::string, Owed> owed_;   // source key -> what it is owed for
    std::unordered_map<std::string, Device> devices_;
    std::vector<std::thread> finished_; // of devices that owe nothing any more, to be joined
    bool stop_ = false;
};

} // namespace tvq
