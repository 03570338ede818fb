#include "core/DeviceWaitBound.h"

#include <algorithm>
#include <utility>

namespace tvq {

DeviceWaitBound& DeviceWaitBound::httpWorkers() {
    static DeviceWaitBound bound;
    return bound;
}

std::size_t DeviceWaitBound::sizeFor(int workers) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::max(workers, 0)) * 3 / 8);
}

DeviceWaitBound::DeviceWaitBound(std::size_t size) : size_(std::max<std::size_t>(1, size)) {}

void DeviceWaitBound::resize(std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_ = std::max<std::size_t>(1, size);
}

std::size_t DeviceWaitBound::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return size_;
}

std::size_t DeviceWaitBound::waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
}

DeviceWaitBound::Pass::Pass(Pass&& other) noexcept : bound_(std::exchange(other.bound_, nullptr)) {}

DeviceWaitBound::Pass& DeviceWaitBound::Pass::operator=(Pass&& other) noexcept {
    if (this != &other) {
        release();
        bound_ = std::exchange(other.bound_, nullptr);
    }
    return *this;
}

void DeviceWaitBound::Pass::release() {
    if (bound_) std::exchange(bound_, nullptr)->leave();
}

DeviceWaitBound::Pass DeviceWaitBound::enter(std::string& refusal) {
    refusal.clear();
    Pass pass;
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiting_ >= size_) {
        refusal = "busy: " + std::to_string(waiting_) + " requests wait on devices already (at most " +
                  std::to_string(size_) + " at once); try again shortly";
        return pass;
    }
    ++waiting_;
    pass.bound_ = this;
    return pass;
}

void DeviceWaitBound::leave() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiting_ > 0) --waiting_;
}

} // namespace tvq
