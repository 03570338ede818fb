#pragma once
#include "support/HangDeadline.h"

#include <chrono>
#include <functional>
#include <thread>

namespace tvq::test {

// Waits (bounded) until the condition holds; the bound only stops a broken test from hanging.
inline bool eventually(const std::function<bool()>& condition, int seconds = static_cast<int>(kHangDeadline.count())) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

} // namespace tvq::test
