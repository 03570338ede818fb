/*
 * Simulates HID devices in memory: a backend keeps a list of scripted devices, and handles opened
 * through it pass reads and writes to a device object shared with the test. Each device has its
 * own mutex and a condition variable that wakes blocked reads and waitForWrites. A generation
 * number, raised by each unplug, tells stale handles from fresh ones. Where both locks are needed,
 * the backend's is taken first and the device's second; device methods never call the backend.
 */
#include "peers/FakeHid.h"

#include <algorithm>

namespace tvq::test {

namespace {

// Shares ownership of the device, so a handle stays usable after the backend is gone. It passes
// the generation seen at opening with each read and write, which lets the device refuse it later.
class FakeHandle : public nodes::hid::HidHandle {
public:
    // generation_ is read through device_ because the parameter has already been moved from; this
    // relies on device_ being declared first.
    explicit FakeHandle(std::shared_ptr<FakeHidDevice> device)
        : device_(std::move(device)), generation_(device_->generation()) {
        device_->opened();
    }
    ~FakeHandle() override { device_->closed(); }

    int read(uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
        return device_->read(generation_, buffer, capacity, timeoutMs);
    }
    int write(const uint8_t* data, std::size_t length) override { return device_->write(generation_, data, length); }

private:
    std::shared_ptr<FakeHidDevice> device_;
    const int generation_;
};

} // namespace

void FakeHidDevice::pushInput(std::vector<uint8_t> report) {
    std::lock_guard<std::mutex> lock(mutex_);
    input_.push_back(std::move(report));
    changed_.notify_all();
}

std::vector<std::vector<uint8_t>> FakeHidDevice::writes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
}

void FakeHidDevice::clearWrites() {
    std::lock_guard<std::mutex> lock(mutex_);
    writes_.clear();
}

// Looks at the current list, so clearWrites starts the count again from zero.
bool FakeHidDevice::waitForWrites(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return writes_.size() >= count; });
}

// Raising the generation keeps old handles invalid even after a replug: one opened at 0 still
// carries 0 when the device is at 1. Queued input is dropped, and the wake-up makes a blocked read
// return -1 at once.
void FakeHidDevice::unplug() {
    std::lock_guard<std::mutex> lock(mutex_);
    plugged_ = false;
    ++generation_;
    input_.clear();
    changed_.notify_all();
}

// Leaves the generation alone, since unplug has already raised it; a new handle picks up the
// current one.
void FakeHidDevice::replug() {
    std::lock_guard<std::mutex> lock(mutex_);
    plugged_ = true;
    changed_.notify_all();
}

// Matters to new opens alone; no waiting call depends on it, so none is woken.
void FakeHidDevice::setHeld(bool held) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = held;
}

void FakeHidDevice::setReadsFail(bool fail) {
    std::lock_guard<std::mutex> lock(mutex_);
    readsFail_ = fail;
    changed_.notify_all();
}

int FakeHidDevice::opens() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return opens_;
}

int FakeHidDevice::openHandles() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return openHandles_;
}

bool FakeHidDevice::plugged() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return plugged_;
}

bool FakeHidDevice::canOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return plugged_ && !held_;
}

int FakeHidDevice::generation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return generation_;
}

int FakeHidDevice::read(int generation, uint8_t* buffer, std::size_t capacity, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto gone = [&] { return readsFail_ || !plugged_ || generation != generation_; };
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return gone() || !input_.empty(); });
    // Checked before the queue, so a failing or unplugged device gives -1 even with input waiting.
    if (gone()) return -1;
    // Reaching this with an empty queue means that the timeout passed, reported as 0.
    if (input_.empty()) return 0;
    const std::vector<uint8_t> report = std::move(input_.front());
    input_.pop_front();
    // One call consumes one whole report: with a 64-byte report and room for 32, 32 bytes are
    // returned and the rest is lost.
    const std::size_t n = std::min(capacity, report.size());
    std::copy_n(report.begin(), n, buffer);
    return static_cast<int>(n);
}

int FakeHidDevice::write(int generation, const uint8_t* data, std::size_t length) {
    std::lock_guard<std::mutex> lock(mutex_);
    // readsFail_ is not looked at here, so writes can succeed while reads fail.
    if (!plugged_ || generation != generation_) return -1;
    writes_.emplace_back(data, data + length);
    changed_.notify_all();
    return static_cast<int>(length);
}

// opens_ keeps growing while closed lowers openHandles_, so a test can tell a reopened device from
// a handle that was never released.
void FakeHidDevice::opened() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++opens_;
    ++openHandles_;
}

void FakeHidDevice::closed() {
    std::lock_guard<std::mutex> lock(mutex_);
    --openHandles_;
}

std::shared_ptr<FakeHidDevice> FakeHidBackend::add(nodes::hid::HidDeviceRecord record) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The number is the list size before insertion, so the first device gets fake:0; devices that
    // bring their own path count too.
    if (record.path.empty()) record.path = "fake:" + std::to_string(devices_.size());
    devices_.push_back(std::make_shared<FakeHidDevice>(std::move(record)));
    return devices_.back();
}

std::shared_ptr<FakeHidDevice> FakeHidBackend::addConsole(uint16_t productId, const std::wstring& product,
                                                          const std::wstring& serial) {
    nodes::hid::HidDeviceRecord record;
    record.vendorId = 0x03EB;
    record.productId = productId;
    record.manufacturer = L"D&R";
    record.product = product;
    record.serial = serial;
    return add(std::move(record));
}

void FakeHidBackend::setInitResult(int result) {
    std::lock_guard<std::mutex> lock(mutex_);
    initResult_ = result;
}

int FakeHidBackend::enumerations() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return enumerations_;
}

int FakeHidBackend::init() {
    std::lock_guard<std::mutex> lock(mutex_);
    return initResult_;
}

std::vector<nodes::hid::HidDeviceRecord> FakeHidBackend::enumerate(uint16_t vendorId, uint16_t productId) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++enumerations_;
    std::vector<nodes::hid::HidDeviceRecord> records;
    for (const auto& device : devices_) {
        const auto& record = device->record();
        if (!device->plugged()) continue;
        // An id of 0 matches any device. Held devices are still listed, since being held matters
        // to open alone.
        if (vendorId != 0 && record.vendorId != vendorId) continue;
        if (productId != 0 && record.productId != productId) continue;
        records.push_back(record);
    }
    return records;
}

std::unique_ptr<nodes::hid::HidHandle> FakeHidBackend::open(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The search goes on past a matching device that cannot be opened; nullptr covers both an
    // unknown path and an unavailable device.
    for (const auto& device : devices_)
        if (device->record().path == path && device->canOpen()) return std::make_unique<FakeHandle>(device);
    return nullptr;
}

} // namespace tvq::test
