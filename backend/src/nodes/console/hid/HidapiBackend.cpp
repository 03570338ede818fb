/*
 * Wraps the hidapi C library in the HidBackend and HidHandle interfaces, so callers deal with
 * owned C++ objects instead of raw device pointers and lists. A caller initialises the library,
 * enumerates, then opens a device by the path of one of the records; the handle it gets closes the
 * device when destroyed.
 */
#include "nodes/console/hid/HidBackend.h"

#include <hidapi/hidapi.h>

namespace tvq::nodes::hid {

namespace {

// Keeps a missing string (null) apart from an empty one. The text is copied because the original
// belongs to the enumeration list.
std::optional<std::wstring> wideOrNone(const wchar_t* text) {
    if (!text) return std::nullopt;
    return std::wstring(text);
}

// Sole owner of an open device: copying is deleted because two copies would close the same device
// twice.
class HidapiHandle : public HidHandle {
public:
    explicit HidapiHandle(hid_device* device) : device_(device) {}
    ~HidapiHandle() override { hid_close(device_); }
    HidapiHandle(const HidapiHandle&) = delete;
    HidapiHandle& operator=(const HidapiHandle&) = delete;

    // Passes on hidapi's result: the number of bytes read, 0 when the time ran out without a
    // report, -1 on an error.
    int read(uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
        return hid_read_timeout(device_, buffer, capacity, timeoutMs);
    }
    // hidapi takes the first byte as the report id, 0 for devices without numbered reports.
    int write(const uint8_t* data, std::size_t length) override { return hid_write(device_, data, length); }

private:
    hid_device* device_;
};

class HidapiBackend : public HidBackend {
public:
    int init() override { return hid_init(); }

    std::vector<HidDeviceRecord> enumerate(uint16_t vendorId, uint16_t productId) override {
        std::vector<HidDeviceRecord> records;
        // An id of 0 matches any vendor or product. Without a match the list is null: the loop is
        // skipped and freeing it does nothing.
        hid_device_info* list = hid_enumerate(vendorId, productId);
        try {
            for (const hid_device_info* info = list; info; info = info->next) {
                HidDeviceRecord record;
                record.path = info->path ? info->path : "";
                record.vendorId = info->vendor_id;
                record.productId = info->product_id;
                record.serial = wideOrNone(info->serial_number);
                record.manufacturer = wideOrNone(info->manufacturer_string);
                record.product = wideOrNone(info->product_string);
                records.push_back(std::move(record));
            }
        } catch (...) {
            // Copying strings or growing the vector can throw, and the C list has no destructor to
            // release it.
            hid_free_enumeration(list);
            throw;
        }
        hid_free_enumeration(list);
        return records;
    }

    std::unique_ptr<HidHandle> open(const std::string& path) override {
        hid_device* device = hid_open_path(path.c_str());
        if (!device) return nullptr;
        return std::make_unique<HidapiHandle>(device);
    }
};

} // namespace

HidBackend& hidapiBackend() {
    // Never destroyed: nodes may still close handles while the process exits.
    static HidapiBackend* backend = new HidapiBackend;
    return *backend;
}

} // namespace tvq::nodes::hid
