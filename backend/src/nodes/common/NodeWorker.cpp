#include "nodes/common/NodeWorker.h"

#include "nodes/common/NodeThread.h"

#include <exception>

namespace tvq::nodes {

NodeWorker::~NodeWorker() {
    running_.store(false);
    if (!thread_.joinable()) return;
    // Destroyed from one of the node's own callbacks: the thread cannot join itself.
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

bool NodeWorker::start(const std::function<void()>& beforeStart, std::function<void()> body,
                       const std::function<void(const std::string& reason)>& noThread) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_.load()) return false;
    if (thread_.joinable()) thread_.join();
    running_.exchange(true);
    if (beforeStart) beforeStart();
    try {
        thread_ = startNodeThread(nodeId_, std::move(body));
    } catch (const std::exception& e) {
        // No thread runs: the next start must not take the worker for running.
        running_ = false;
        if (!noThread) throw;
        noThread(e.what());
        return false;
    }
    return true;
}

void NodeWorker::stop(const std::function<void()>& wake, const std::function<void()>& afterStop) {
    std::lock_guard<std::mutex> lock(mutex_);
    running_.exchange(false);
    if (wake) wake();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        try {
            thread_.join();
        } catch (...) {
        }
    }
    if (afterStop) afterStop();
}

} // namespace tvq::nodes
