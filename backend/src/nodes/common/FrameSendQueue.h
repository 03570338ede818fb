#pragma once
#include "nodes/common/SocketWaker.h"

#include <deque>
#include <mutex>
#include <string>

namespace tvq::nodes {

// Frames waiting for a node's worker, oldest first, at most kMax: a device that stops
// taking data drops the oldest frames instead of growing the node's memory. Any thread
// may push (which wakes the worker through `waker`); the worker takes all at once.
class FrameSendQueue {
public:
    static constexpr std::size_t kMax = 256;

    explicit FrameSendQueue(SocketWaker& waker) : waker_(waker) {}

    void push(std::string frame);
    std::deque<std::string> takeAll();
    void clear();

private:
    SocketWaker& waker_;
    std::mutex mutex_;
    std::deque<std::string> frames_;
};

} // namespace tvq::nodes
