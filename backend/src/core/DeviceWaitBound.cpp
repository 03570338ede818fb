#include "core/DeviceWaitBound.h"

#include "core/DeviceExchanges.h"
#include "core/WorkerPlace.h"

#include <utility>

namespace tvq {

DeviceWaitBound& DeviceWaitBound::httpWorkers() {
    static DeviceWaitBound bound;
    return bound;
}

DeviceWaitBound::DeviceWaitBound() : DeviceWaitBound(Limits{}) {}

DeviceWaitBound::DeviceWaitBound(Limits limits, std::function<bool()> stopped)
    : stopped_(stopped ? std::move(stopped) : [] { return DeviceExchanges::process().stopping(); }),
      limits_(limits) {}

void DeviceWaitBound::setLimits(Limits limits) {
    std::lock_guard<std::mutex> lock(mutex_);
    limits_ = limits;
}

DeviceWaitBound::Limits DeviceWaitBound::limits() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return limits_;
}

std::size_t DeviceWaitBound::parked() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return parked_;
}

std::size_t DeviceWaitBound::parkedOn(const void* device) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = perDevice_.find(device);
    return it == perDevice_.end() ? 0 : it->second;
}

DeviceWaitBound::Parking::Parking(Parking&& other) noexcept
    : bound_(std::exchange(other.bound_, nullptr)), device_(other.device_),
      place_(std::exchange(other.place_, nullptr)) {}

DeviceWaitBound::Parking& DeviceWaitBound::Parking::operator=(Parking&& other) noexcept {
    if (this != &other) {
        leave();
        bound_ = std::exchange(other.bound_, nullptr);
        device_ = other.device_;
        place_ = std::exchange(other.place_, nullptr);
    }
    return *this;
}

void DeviceWaitBound::Parking::leave() {
    if (place_) std::exchange(place_, nullptr)->retake();
    if (bound_) std::exchange(bound_, nullptr)->leave(device_);
}

DeviceWaitBound::Parking DeviceWaitBound::park(const void* device, std::string& refusal) {
    refusal.clear();
    Parking parking;
    if (stopped_()) {
        refusal = DeviceExchanges::stoppingText();
        return parking;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t& onDevice = perDevice_[device];
        if (onDevice >= limits_.perDevice) {
            refusal = "busy: " + std::to_string(onDevice) + " requests wait on this device already (at most " +
                      std::to_string(limits_.perDevice) + "); try again shortly";
        } else if (parked_ >= limits_.parked) {
            refusal = "busy: " + std::to_string(parked_) + " requests wait on devices already (at most " +
                      std::to_string(limits_.parked) + "); try again shortly";
        }
        if (!refusal.empty()) {
            if (onDevice == 0) perDevice_.erase(device);
            return parking;
        }
        ++onDevice;
        ++parked_;
    }
    parking.bound_ = this;
    parking.device_ = device;
    WorkerPlace* place = WorkerPlace::current();
    if (place && place->release()) parking.place_ = place;
    return parking;
}

void DeviceWaitBound::leave(const void* device) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (parked_ > 0) --parked_;
    const auto it = perDevice_.find(device);
    if (it != perDevice_.end() && --it->second == 0) perDevice_.erase(it);
}

} // namespace tvq
