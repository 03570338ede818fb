/*
 * Counts the threads parked on each device and in all, and refuses further ones past the limits.
 * park() checks the limits and counts the thread under mutex_, then gives back its worker place;
 * the returned Parking undoes both through leave() when it is destroyed or assigned over. The
 * thread-local marker lets nested parkings on one thread share a single release of that place.
 */
#include "core/DeviceWaitBound.h"

#include "core/DeviceExchanges.h"
#include "core/WorkerPlace.h"

#include <algorithm>
#include <utility>

namespace tvq {

namespace {
// The place this thread gave back for the parking that holds it, if any: a parking inside
// another (a set's lookup reading the tree) leaves the place with the outer one, so it is
// given back once and taken again once.
thread_local WorkerPlace* placeGivenHere = nullptr;
} // namespace

DeviceWaitBound& DeviceWaitBound::httpWorkers() {
    static DeviceWaitBound bound;
    return bound;
}

DeviceWaitBound::DeviceWaitBound() : DeviceWaitBound(Limits{}) {}

DeviceWaitBound::DeviceWaitBound(Limits limits, std::function<bool()> stopped)
    : stopped_(stopped ? std::move(stopped) : [] { return DeviceExchanges::process().stopping(); }),
      limits_(limits) {}

void DeviceWaitBound::setLimits(Limits limits) {
    // New limits apply from the next park(); threads already parked stay, even above a lowered
    // limit.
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

// The source is left with null bound_ and place_, so its destructor gives nothing back a second
// time.
DeviceWaitBound::Parking::Parking(Parking&& other) noexcept
    : bound_(std::exchange(other.bound_, nullptr)), device_(other.device_),
      place_(std::exchange(other.place_, nullptr)) {}

DeviceWaitBound::Parking& DeviceWaitBound::Parking::operator=(Parking&& other) noexcept {
    if (this != &other) {
        // What this object holds is given back first; overwriting it would leave its device
        // counted for good.
        leave();
        bound_ = std::exchange(other.bound_, nullptr);
        device_ = other.device_;
        place_ = std::exchange(other.place_, nullptr);
    }
    return *this;
}

void DeviceWaitBound::Parking::leave() {
    if (WorkerPlace* place = std::exchange(place_, nullptr)) {
        if (placeGivenHere == place) placeGivenHere = nullptr;
        place->retake();
    }
    // The count drops only after retake() returns, so a thread still inside retake() counts as
    // parked.
    if (bound_) std::exchange(bound_, nullptr)->leave(device_);
}

std::size_t DeviceWaitBound::fairShare(const Limits& limits, std::size_t holders) {
    // With a ceiling of 256 and floor 8, 5 holders get 51 each; 40 holders would get 6, raised to
    // 8.
    return std::max(limits.shareFloor, limits.parked / std::max<std::size_t>(holders, 1));
}

std::string DeviceWaitBound::refusalLocked(const void* device, std::size_t onDevice) const {
    const auto busy = [](std::size_t count, const std::string& where, const std::string& bound) {
        return "busy: " + std::to_string(count) + " requests wait on " + where + " already (" + bound +
               "); try again shortly";
    };
    if (onDevice >= limits_.perDevice)
        return busy(onDevice, "this device", "at most " + std::to_string(limits_.perDevice));
    if (parked_ >= 2 * limits_.parked)
        return busy(parked_, "devices", "at most " + std::to_string(2 * limits_.parked) + " in all");
    if (parked_ < limits_.parked) return {};
    // A device that holds nothing yet counts as a holder too. With 256 parked by four devices of
    // 64, a fifth makes the share 51 and parks, as it holds 0.
    const std::size_t holders = perDevice_.size() + (perDevice_.count(device) ? 0 : 1);
    const std::size_t share = fairShare(limits_, holders);
    if (onDevice < share) return {};
    return busy(parked_, "devices", "at most " + std::to_string(limits_.parked) + "; " + std::to_string(onDevice) +
                                        " on this device, its share while " + std::to_string(holders) +
                                        " devices wait is " + std::to_string(share));
}

DeviceWaitBound::Parking DeviceWaitBound::park(const void* device, std::string& refusal) {
    refusal.clear();
    Parking parking;
    if (stopped_()) {
        refusal = DeviceExchanges::stoppingText();
        return parking;
    }
    {
        // Check and count share one lock, so two callers cannot both take the last place.
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = perDevice_.find(device);
        refusal = refusalLocked(device, it == perDevice_.end() ? 0 : it->second);
        if (!refusal.empty()) return parking;
        ++perDevice_[device];
        ++parked_;
    }
    // Set only once the thread is counted, so a refused Parking is false and its destructor
    // changes nothing.
    parking.bound_ = this;
    parking.device_ = device;
    WorkerPlace* place = WorkerPlace::current();
    if (place && place != placeGivenHere && place->release()) {
        parking.place_ = place;
        placeGivenHere = place;
    }
    return parking;
}

void DeviceWaitBound::leave(const void* device) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (parked_ > 0) --parked_;
    const auto it = perDevice_.find(device);
    // Entries at zero are erased because refusalLocked takes the map's size as the number of
    // holders.
    if (it != perDevice_.end() && --it->second == 0) perDevice_.erase(it);
}

} // namespace tvq
