#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tvq::nodes::hid {

// One HID interface as the system enumerates it. The strings are the device's wide strings
// (one code point per wchar_t); a string the device could not give is absent.
struct HidDeviceRecord {
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::optional<std::wstring> serial;
    std::optional<std::wstring> manufacturer;
    std::optional<std::wstring> product;
};

// An open HID interface. Reads and writes are for the one thread that owns the handle at a
// time (the node serialises them); closing is the destructor, called under the HID lock.
class HidHandle {
public:
    virtual ~HidHandle() = default;
    // Bytes of one input report (> 0), 0 when none came within timeoutMs, negative on error
    // (for example an unplugged device).
    virtual int read(uint8_t* buffer, std::size_t capacity, int timeoutMs) = 0;
    // The first byte is the report id. Negative on failure.
    virtual int write(const uint8_t* data, std::size_t length) = 0;
};

// The few HID operations the console nodes need. The service uses hidapi's hidraw backend;
// tests put a scripted device behind the same interface.
class HidBackend {
public:
    virtual ~HidBackend() = default;
    // 0 on success; calling it again after success is harmless.
    virtual int init() = 0;
    // Interfaces of that vendor and product in enumeration order; 0 matches any.
    virtual std::vector<HidDeviceRecord> enumerate(uint16_t vendorId, uint16_t productId) = 0;
    // Null when the interface cannot be opened (for example when another program holds it).
    virtual std::unique_ptr<HidHandle> open(const std::string& path) = 0;
};

// The process's hidapi (hidraw) backend.
HidBackend& hidapiBackend();

} // namespace tvq::nodes::hid
