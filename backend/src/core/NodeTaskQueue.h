#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace tvq {

// Runs node connects, disconnects and retries on at most `maxRunning` threads at once, in
// the order they were queued. Thousands of nodes starting together must not each get a
// thread of their own: the process would run out of threads, memory maps or descriptors.
// Worker threads start on demand and end when the queue has stayed empty for kLinger: a
// burst of tasks (an import adding thousands of nodes one by one) is worked through by the
// same few threads instead of a new thread per task.
class NodeTaskQueue {
public:
    // Starts `worker` on a new detached thread; throws when no thread can start.
    using Starter = std::function<void(std::function<void()> worker)>;

    struct Task {
        std::function<void()> run;
        // Called instead of run when the task is dropped unrun (stop, or no thread at all).
        std::function<void()> dropped;
        // Dropped by dropQueued(); disconnects keep this false so no node is left open.
        bool droppable = true;
    };

    static constexpr std::chrono::milliseconds kLinger{100};

    NodeTaskQueue(std::size_t maxRunning, Starter starter, std::chrono::milliseconds linger = kLinger);
    // Ends idle workers at once (close); running tasks are not waited for.
    ~NodeTaskQueue();
    NodeTaskQueue(const NodeTaskQueue&) = delete;
    NodeTaskQueue& operator=(const NodeTaskQueue&) = delete;

    // Queues the task. Throws std::system_error (the task not queued, `dropped` not called)
    // only when no worker runs and none can start; the caller then handles it itself.
    void post(Task task);
    // Takes out every droppable task not yet running and calls its `dropped`.
    void dropQueued();
    // Waits until nothing is queued or running; false when `timeout` passed first.
    bool waitIdle(std::chrono::nanoseconds timeout);

    // From now on workers end as soon as the queue is empty (idle ones at once), so that
    // the owner's wait for its threads is not held up; tasks are still taken and run.
    void close();

    // Largest number of tasks seen running at the same time (for checks and logs).
    std::size_t peakRunning() const;

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable idle;
        std::condition_variable work; // wakes idle workers: a task was queued, or close
        std::deque<Task> queue;
        std::size_t workers = 0;
        std::size_t idleWorkers = 0; // workers waiting for a task
        bool closed = false;
        std::size_t running = 0;
        std::size_t peak = 0;
    };
    static void work(const std::shared_ptr<Shared>& shared, std::chrono::milliseconds linger);

    const std::size_t maxRunning_;
    const std::chrono::milliseconds linger_;
    const Starter starter_;
    std::shared_ptr<Shared> shared_;
};

} // namespace tvq
