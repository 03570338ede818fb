#pragma once
// A device's share of the HTTP workers' waits taken whole, as by a flood of callers waiting on it:
// the share is cut to one wait, which this holds; the share and the wait go back with the object.
#include "core/DeviceWaitBound.h"

#include <string>

namespace tvq::test {

class DeviceFlood {
public:
    explicit DeviceFlood(const void* device)
        : bound_(DeviceWaitBound::httpWorkers()), before_(bound_.limits()) {
        DeviceWaitBound::Limits one = before_;
        one.perDevice = 1;
        bound_.setLimits(one);
        std::string refusal;
        held_ = bound_.park(device, refusal);
    }
    ~DeviceFlood() {
        held_ = DeviceWaitBound::Parking();
        bound_.setLimits(before_);
    }
    DeviceFlood(const DeviceFlood&) = delete;
    DeviceFlood& operator=(const DeviceFlood&) = delete;
    // Whether it holds the device's one wait.
    explicit operator bool() const { return bool(held_); }

private:
    DeviceWaitBound& bound_;
    const DeviceWaitBound::Limits before_;
    DeviceWaitBound::Parking held_;
};

} // namespace tvq::test
