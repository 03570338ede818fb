#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace tvq::nodes {

// The worker thread of a node that keeps one connection: started by connect, stopped and
// joined by disconnect, with its running flag. start and stop are serialised, so a
// connect never overlaps a disconnect's clean-up. The thread logs for its node from its
// first line (nodes/common/NodeThread).
class NodeWorker {
public:
    explicit NodeWorker(std::string nodeId) : nodeId_(std::move(nodeId)) {}
    ~NodeWorker();
    NodeWorker(const NodeWorker&) = delete;
    NodeWorker& operator=(const NodeWorker&) = delete;

    // Unless the worker runs: joins a finished one, sets the flag, calls `beforeStart`
    // and starts `body` on a new thread. False when it was running already. When no thread
    // can start, the flag is cleared and `noThread` gets the reason (false returned); without
    // `noThread` the std::system_error reaches the caller.
    bool start(const std::function<void()>& beforeStart, std::function<void()> body,
               const std::function<void(const std::string& reason)>& noThread = {});
    // Clears the flag, calls `wake` (to end the worker's wait), waits for the thread
    // unless called on it, then calls `afterStop`, all under the start/stop lock.
    void stop(const std::function<void()>& wake, const std::function<void()>& afterStop);

    const std::atomic<bool>& running() const { return running_; }

private:
    const std::string nodeId_;
    std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> running_{false};
};

} // namespace tvq::nodes
