/*
 * Finds, lists and opens the HID consoles and turns their ids, strings and user input into
 * comparable text. Listing and opening both enumerate through the backend under the process-wide
 * lock, and both describe a device with the same helpers, so what a user sees in a list can be
 * typed back as the device field. Only listing initialises the backend; openConsoleDevice expects
 * that to have happened already.
 */
#include "nodes/console/hid/HidAccess.h"

#include <Poco/String.h>

#include <cstdio>

namespace tvq::nodes::hid {

namespace {

std::string foundItem(const std::string& usb, const std::string& name, const std::string& serial) {
    std::string item = usb + " " + name;
    if (!serial.empty()) item += " [" + serial + "]";
    return item;
}

void appendFound(std::string& found, const std::string& item) {
    if (!found.empty()) found += ", ";
    found += item;
}

// Product 0 matches every product of the vendor. Takes no lock itself; openConsoleDevice already
// holds it.
std::string listAtmelDevices(HidBackend& backend) {
    std::string found;
    for (const HidDeviceRecord& record : backend.enumerate(kAtmelVendorId, 0))
        appendFound(found, foundItem(usbText(record), hidDeviceName(record), wideToAscii(record.serial)));
    return found;
}

bool isHexDigits4(const std::string& part) {
    return part.size() == 4 && part.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

} // namespace

std::unique_lock<std::recursive_mutex> lockHid() {
    // Never destroyed before exit: node threads may still close handles at shutdown.
    static std::recursive_mutex* mutex = new std::recursive_mutex;
    // The caller must keep the returned lock in a named variable, as a discarded one unlocks at
    // once.
    return std::unique_lock<std::recursive_mutex>(*mutex);
}

std::string wideToAscii(const wchar_t* text) {
    std::string out;
    if (!text) return out;
    for (; *text; ++text) {
        // The cast to unsigned turns a negative wchar_t into a large code, which then reads as "?"
        // instead of passing the <= 127 test.
        const auto code = static_cast<uint32_t>(*text);
        out.push_back(code <= 127 ? static_cast<char>(code) : '?');
    }
    return out;
}

std::string wideToAscii(const std::optional<std::wstring>& text) {
    return text ? wideToAscii(text->c_str()) : std::string();
}

std::string hidDeviceName(const HidDeviceRecord& record) {
    const std::string maker = wideToAscii(record.manufacturer);
    const std::string product = wideToAscii(record.product);
    if (!maker.empty() && !product.empty()) return maker + " " + product;
    if (!maker.empty()) return maker;
    if (!product.empty()) return product;
    return "unnamed HID device";
}

std::string usbText(const HidDeviceRecord& record) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", record.vendorId, record.productId);
    return text;
}

std::string toLower(const std::string& text) { return Poco::toLower(text); }

bool parseVidPid(const std::string& text, uint16_t& vendor, uint16_t& product) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    const std::string left = text.substr(0, colon);
    const std::string right = text.substr(colon + 1);
    // Checking the digits first keeps std::stoul from throwing and from accepting signs or blanks.
    // A second colon lands in the right half and fails here too. The outputs are written only on
    // success: "03eb:2402" gives 0x03EB and 0x2402.
    if (!isHexDigits4(left) || !isHexDigits4(right)) return false;
    vendor = static_cast<uint16_t>(std::stoul(left, nullptr, 16));
    product = static_cast<uint16_t>(std::stoul(right, nullptr, 16));
    return true;
}

int parseBlinkSpeed(const std::string& text) {
    const std::string word = toLower(text);
    if (word == "slow" || word == "0") return 0;
    if (word == "fast" || word == "2") return 2;
    if (word == "normal" || word == "1" || word.empty()) return 1;
    return -1;
}

long decimalItem(const std::string& text) {
    constexpr long kCap = 1000000;
    if (text.empty()) return -1;
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        // Once the cap is reached, further digits are only checked, not added, so the value stays
        // below 10000000 and cannot overflow. "1234567" reaches 1234567 and returns 1000000;
        // "1234567x" still returns -1.
        if (value < kCap) value = value * 10 + (c - '0');
    }
    return value < kCap ? value : kCap;
}

void appendHidDevices(HidBackend& backend, Poco::JSON::Array::Ptr devices, uint16_t vendorId, uint16_t productId) {
    for (const HidDeviceRecord& record : backend.enumerate(vendorId, productId)) {
        Poco::JSON::Object::Ptr entry = new Poco::JSON::Object;
        entry->set("serial", wideToAscii(record.serial));
        entry->set("name", hidDeviceName(record));
        entry->set("usb", usbText(record));
        devices->add(entry);
    }
}

Poco::JSON::Object::Ptr listConsoleDevices(HidBackend& backend, uint16_t productId) {
    auto lock = lockHid();
    Poco::JSON::Object::Ptr result = new Poco::JSON::Object;
    Poco::JSON::Array::Ptr devices = new Poco::JSON::Array;
    Poco::JSON::Array::Ptr others = new Poco::JSON::Array;
    // A failed init still yields all three keys, with "ok" false and both lists empty.
    const bool ok = backend.init() == 0;
    if (ok) {
        appendHidDevices(backend, devices, kAtmelVendorId, productId);
        if (devices->size() == 0) appendHidDevices(backend, others, kAtmelVendorId, 0);
    }
    result->set("ok", ok);
    result->set("devices", devices);
    result->set("others", others);
    return result;
}

Poco::JSON::Object::Ptr listAirenceDevices(HidBackend& backend) {
    return listConsoleDevices(backend, kAirenceProductId);
}

Poco::JSON::Object::Ptr listAirliteDevices(HidBackend& backend) {
    return listConsoleDevices(backend, kAirliteProductId);
}

// One lock covers enumeration and opening, so no other locked HID call runs between them. An empty
// handle in the result means that nothing matched or that no match could be opened; found then
// tells what was there.
OpenedConsole openConsoleDevice(HidBackend& backend, const std::string& host, uint16_t productId) {
    auto lock = lockHid();
    OpenedConsole result;
    uint16_t pairVendor = 0, pairProduct = 0;
    const bool byPair = parseVidPid(host, pairVendor, pairProduct);
    // At most one of byPair and a non-empty spec holds; when neither does, the search goes by the
    // console's own product id.
    const std::string spec = byPair ? std::string() : toLower(host);

    std::vector<HidDeviceRecord> records;
    if (byPair)
        records = backend.enumerate(pairVendor, 0);
    else if (!spec.empty())
        records = backend.enumerate(kAtmelVendorId, 0);
    else
        records = backend.enumerate(kAtmelVendorId, productId);

    for (const HidDeviceRecord& record : records) {
        const std::string serial = wideToAscii(record.serial);
        const std::string name = hidDeviceName(record);
        const std::string usb = usbText(record);
        appendFound(result.found, foundItem(usb, name, serial));
        bool matches = false;
        if (byPair)
            matches = record.vendorId == pairVendor && record.productId == pairProduct;
        else if (!spec.empty())
            matches = toLower(serial) == spec || toLower(name).find(spec) != std::string::npos || toLower(usb) == spec;
        else
            matches = record.productId == productId;
        if (!matches) continue;
        result.handle = backend.open(record.path);
        // A match that does not open, perhaps because it is in use, does not end the search; the
        // next match gets its turn. After a success, found holds only the devices up to the opened
        // one.
        if (result.handle) {
            result.name = name;
            result.serial = serial;
            result.usb = usb;
            return result;
        }
    }
    // The default search enumerated one product only, so its list is replaced by every device of
    // the vendor to show the user what else is plugged in.
    if (!byPair && spec.empty()) result.found = listAtmelDevices(backend);
    return result;
}

} // namespace tvq::nodes::hid
