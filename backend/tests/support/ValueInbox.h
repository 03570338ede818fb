#pragma once
#include "core/INode.h"
#include "support/HangDeadline.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tvq::test {

// Collects the values a node hands its subscribers, in order.
struct ValueInbox {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<std::string, std::string>> got;

    INode::ValueCallback callback() {
        return [this](const std::string& path, const std::string& value) {
            std::lock_guard<std::mutex> lock(mutex);
            got.emplace_back(path, value);
            cv.notify_all();
        };
    }
    // True once at least `n` values arrived, false after `within` without.
    bool waitFor(std::size_t n, std::chrono::seconds within = kHangDeadline) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, within, [&] { return got.size() >= n; });
    }
    std::vector<std::string> valuesOf(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> values;
        for (const auto& [p, v] : got)
            if (p == path) values.push_back(v);
        return values;
    }
    // A copy of everything received so far, safe while values keep arriving.
    std::vector<std::pair<std::string, std::string>> all() {
        std::lock_guard<std::mutex> lock(mutex);
        return got;
    }
    std::size_t size() {
        std::lock_guard<std::mutex> lock(mutex);
        return got.size();
    }
};

} // namespace tvq::test
