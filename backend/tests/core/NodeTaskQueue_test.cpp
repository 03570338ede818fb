/*
 * Checks how NodeTaskQueue starts, reuses, limits and ends its workers. Each test gives the queue
 * a starter that counts the threads it launches, posts tasks, and compares the counts once the
 * queue is idle or its workers are gone. Tasks that signal back refer to locals of the test, so
 * they have to be finished before those locals go out of scope.
 */
#include "core/NodeTaskQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace tvq {
namespace {

using namespace std::chrono_literals;

// Starts workers on detached threads and counts the starts and the workers still alive.
struct CountingStarter {
    struct State {
        std::atomic<int> started{0};
        std::atomic<int> alive{0};
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    NodeTaskQueue::Starter starter() const {
        // The lambda holds its own reference to the counters, because a detached worker may still
        // count down after the CountingStarter is gone. Both counts rise before the thread exists,
        // so waitNoneAlive cannot see 0 while a worker is on its way.
        return [state = state](std::function<void()> worker) {
            ++state->started;
            ++state->alive;
            std::thread([state, worker = std::move(worker)] {
                worker();
                --state->alive;
            }).detach();
        };
    }

    bool waitNoneAlive(std::chrono::milliseconds timeout) const {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (state->alive.load() != 0) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
};

TEST(NodeTaskQueue, TasksPostedOneAfterTheOtherShareOneWorker) {
    CountingStarter threads;
    NodeTaskQueue queue(8, threads.starter());
    for (int i = 0; i < 20; ++i) {
        std::promise<void> ran;
        NodeTaskQueue::Task task;
        task.run = [&ran] { ran.set_value(); };
        queue.post(std::move(task));
        ASSERT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
        // Idle again before the next post, so that the first worker is free to take it; otherwise
        // a second one could be started.
        ASSERT_TRUE(queue.waitIdle(5s));
    }
    EXPECT_EQ(threads.state->started.load(), 1);
    // With nothing more to do, the worker ends by itself.
    EXPECT_TRUE(threads.waitNoneAlive(5s));
}

TEST(NodeTaskQueue, TasksHeldAtOnceStillGetAWorkerEachUpToTheBound) {
    CountingStarter threads;
    NodeTaskQueue queue(3, threads.starter());
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    bool release = false;
    for (int i = 0; i < 5; ++i) {
        NodeTaskQueue::Task task;
        task.run = [&] {
            std::unique_lock<std::mutex> lock(mutex);
            ++running;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
        };
        queue.post(std::move(task));
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Five tasks are posted with a bound of 3, so 3 block and 2 stay queued. Once released,
        // those 2 run on workers that already exist, which keeps the starts at 3.
        ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return running == 3; }));
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(queue.waitIdle(5s));
    EXPECT_EQ(threads.state->started.load(), 3);
    EXPECT_EQ(queue.peakRunning(), 3u);
}

TEST(NodeTaskQueue, CloseEndsIdleWorkersAtOnceAndStillRunsLaterTasks) {
    CountingStarter threads;
    NodeTaskQueue queue(4, threads.starter(), std::chrono::minutes(10));
    NodeTaskQueue::Task first;
    first.run = [] {};
    queue.post(std::move(first));
    ASSERT_TRUE(queue.waitIdle(5s));
    queue.close();
    // The idle worker did not wait its ten minutes out.
    EXPECT_TRUE(threads.waitNoneAlive(30s));

    std::promise<void> ran;
    NodeTaskQueue::Task later;
    later.run = [&ran] { ran.set_value(); };
    // No worker is left by now, so this post has to start a new one, which must then end without
    // lingering for ten minutes.
    queue.post(std::move(later));
    EXPECT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(threads.waitNoneAlive(30s));
}

} // namespace
} // namespace tvq
