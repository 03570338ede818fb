/*
 * Hands queued tasks to a limited number of worker threads. Posting wakes an idle worker, starts a
 * new one, or leaves the task to the busy ones when the limit is reached. All counts and the queue
 * sit in one shared block under one mutex, and each worker holds that block itself, so it can
 * outlive the queue object. Tasks and their callbacks run without the mutex.
 */
#include "core/NodeTaskQueue.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace tvq {

// A limit of 0 is raised to 1, as otherwise no task would ever run.
NodeTaskQueue::NodeTaskQueue(std::size_t maxRunning, Starter starter, std::chrono::milliseconds linger)
    : maxRunning_(std::max<std::size_t>(maxRunning, 1)), linger_(linger), starter_(std::move(starter)),
      shared_(std::make_shared<Shared>()) {}

NodeTaskQueue::~NodeTaskQueue() { close(); }

void NodeTaskQueue::close() {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->closed = true;
    }
    shared_->work.notify_all();
}

void NodeTaskQueue::post(Task task) {
    const std::shared_ptr<Shared> shared = shared_;
    {
        std::unique_lock<std::mutex> lock(shared->mutex);
        shared->queue.push_back(std::move(task));
        // Idle workers take one task each when woken; a new worker starts only for a task
        // none of them will take. (An idle worker about to leave looks at the queue under
        // this lock first, so it takes the task instead.)
        if (shared->queue.size() <= shared->idleWorkers) {
            lock.unlock();
            shared->work.notify_one();
            return;
        }
        if (shared->workers >= maxRunning_) return;
        // Counted before the thread exists, so that posts at the same time cannot exceed the limit
        // together.
        ++shared->workers;
    }
    try {
        starter_([shared, linger = linger_] { work(shared, linger); });
    } catch (...) {
        std::lock_guard<std::mutex> lock(shared->mutex);
        --shared->workers;
        // A running worker will take the task; with none, it would wait forever.
        if (shared->workers == 0) {
            shared->queue.pop_back();
            shared->idle.notify_all();
            throw;
        }
    }
}

void NodeTaskQueue::work(const std::shared_ptr<Shared>& shared, std::chrono::milliseconds linger) {
    std::unique_lock<std::mutex> lock(shared->mutex);
    for (;;) {
        if (shared->queue.empty()) {
            if (shared->closed) break;
            ++shared->idleWorkers;
            shared->work.wait_for(lock, linger, [&] { return shared->closed || !shared->queue.empty(); });
            --shared->idleWorkers;
            // Still empty after the wait means the linger time passed or the queue was closed.
            if (shared->queue.empty()) break;
        }
        Task task = std::move(shared->queue.front());
        shared->queue.pop_front();
        ++shared->running;
        shared->peak = std::max(shared->peak, shared->running);
        lock.unlock();
        try {
            if (task.run) task.run();
        } catch (...) {
        }
        // Frees what the task captured before it stops counting as running, and outside the lock,
        // since destructors may run here.
        task = Task();
        lock.lock();
        --shared->running;
        if (shared->queue.empty() && shared->running == 0) shared->idle.notify_all();
    }
    --shared->workers;
    shared->idle.notify_all();
}

void NodeTaskQueue::dropQueued() {
    std::vector<Task> dropped;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        std::deque<Task> kept;
        for (Task& task : shared_->queue) {
            if (task.droppable)
                dropped.push_back(std::move(task));
            else
                kept.push_back(std::move(task));
        }
        // The tasks kept stay in their order.
        shared_->queue.swap(kept);
    }
    // Called unlocked, so a callback may use this queue or take locks of its own.
    for (Task& task : dropped) {
        try {
            if (task.dropped) task.dropped();
        } catch (...) {
        }
    }
    shared_->idle.notify_all();
}

bool NodeTaskQueue::waitIdle(std::chrono::nanoseconds timeout) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    return shared_->idle.wait_for(lock, timeout,
                                  [this] { return shared_->queue.empty() && shared_->running == 0; });
}

std::size_t NodeTaskQueue::peakRunning() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->peak;
}

} // namespace tvq
