/*
 * Passes frames from pushing threads to a worker through a bounded deque under one mutex.
 */
#include "nodes/common/FrameSendQueue.h"

namespace tvq::nodes {

void FrameSendQueue::push(std::string frame) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        while (frames_.size() >= kMax) frames_.pop_front();
        frames_.push_back(std::move(frame));
    }
    // Wakes after the lock is released, so the woken worker need not wait for this thread's mutex.
    waker_.wake();
}

std::deque<std::string> FrameSendQueue::takeAll() {
    std::deque<std::string> taken;
    std::lock_guard<std::mutex> lock(mutex_);
    taken.swap(frames_);
    return taken;
}

void FrameSendQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.clear();
}

} // namespace tvq::nodes
