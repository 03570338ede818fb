#pragma once
#include "nodes/console/hid/HidBackend.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tvq::test {

// A scripted HID interface: input reports queued by the test, output reports recorded,
// unplugging and replugging. Handles opened before an unplug fail from then on.
class FakeHidDevice {
public:
    explicit FakeHidDevice(nodes::hid::HidDeviceRecord record) : record_(std::move(record)) {}

    const nodes::hid::HidDeviceRecord& record() const { return record_; }

    void pushInput(std::vector<uint8_t> report);
    // Output reports written so far (report id included), in order.
    std::vector<std::vector<uint8_t>> writes() const;
    void clearWrites();
    // Waits until at least `count` output reports were written; false after `timeout`.
    bool waitForWrites(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    void unplug();
    void replug();
    // Another program holds the interface: opening fails.
    void setHeld(bool held);
    // Reads on an open handle fail at once (a device that is useless to the node).
    void setReadsFail(bool fail);
    int opens() const;
    int openHandles() const;

    // Used by the fake handle and backend.
    bool plugged() const;
    bool canOpen() const;
    int generation() const;
    int read(int generation, uint8_t* buffer, std::size_t capacity, int timeoutMs);
    int write(int generation, const uint8_t* data, std::size_t length);
    void opened();
    void closed();

private:
    const nodes::hid::HidDeviceRecord record_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<std::vector<uint8_t>> input_;
    std::vector<std::vector<uint8_t>> writes_;
    bool plugged_ = true;
    bool held_ = false;
    bool readsFail_ = false;
    int generation_ = 0;
    int opens_ = 0;
    int openHandles_ = 0;
};

class FakeHidBackend : public nodes::hid::HidBackend {
public:
    // Adds an interface; records without a path get "fake:<n>".
    std::shared_ptr<FakeHidDevice> add(nodes::hid::HidDeviceRecord record);
    // A console of vendor 0x03EB with the usual strings.
    std::shared_ptr<FakeHidDevice> addConsole(uint16_t productId, const std::wstring& product,
                                              const std::wstring& serial);
    void setInitResult(int result);
    int enumerations() const;

    int init() override;
    std::vector<nodes::hid::HidDeviceRecord> enumerate(uint16_t vendorId, uint16_t productId) override;
    std::unique_ptr<nodes::hid::HidHandle> open(const std::string& path) override;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<FakeHidDevice>> devices_;
    int initResult_ = 0;
    int enumerations_ = 0;
};

} // namespace tvq::test
