#pragma once
// A worker place that counts how often it was given back and taken again, never really giving
// anything away: a test's stand-in for an HTTP worker's place (WorkerPlace::Scope makes it a
// thread's); `canRelease` false acts as a server out of threads.
#include "core/WorkerPlace.h"

#include <atomic>

namespace tvq::test {

class CountingPlace : public WorkerPlace {
public:
    bool release() override {
        ++released;
        return canRelease;
    }
    void retake() override { ++retaken; }
    std::atomic<int> released{0};
    std::atomic<int> retaken{0};
    bool canRelease = true;
};

} // namespace tvq::test
