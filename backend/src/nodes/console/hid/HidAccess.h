#pragma once
#include "nodes/console/hid/HidBackend.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tvq::nodes::hid {

// USB ids of the D&R consoles (vendor 0x03EB is Atmel's).
constexpr uint16_t kAtmelVendorId = 0x03EB;
constexpr uint16_t kAirenceProductId = 0x2402;
constexpr uint16_t kAirliteProductId = 0x2FE4;

// hidapi's enumeration, opening, closing and init share process-wide state: every such call
// runs under this one recursive lock. Reads and writes on a node's own handle do not take it.
std::unique_lock<std::recursive_mutex> lockHid();

// One byte per code point: 0..127 unchanged, anything else "?". Null gives "".
std::string wideToAscii(const wchar_t* text);
std::string wideToAscii(const std::optional<std::wstring>& text);

// "Manufacturer Product", either alone when the other is empty, or "unnamed HID device".
std::string hidDeviceName(const HidDeviceRecord& record);
// "%04X:%04X" of vendor and product.
std::string usbText(const HidDeviceRecord& record);

// A..Z to a..z, every other byte unchanged (the "C" locale).
std::string toLower(const std::string& text);

// "VVVV:PPPP", exactly four hexadecimal characters on each side of the first colon.
bool parseVidPid(const std::string& text, uint16_t& vendor, uint16_t& product);

// "slow"/"0" 0, "normal"/"1"/"" 1, "fast"/"2" 2, anything else -1 (case-insensitive, untrimmed).
int parseBlinkSpeed(const std::string& text);

// A decimal item such as an LED or module number: -1 unless it is non-empty and only the
// characters 0..9; numbers above 1000000 read as 1000000, so long digit strings stay "too big".
long decimalItem(const std::string& text);

// Appends {"serial","name","usb"} per enumerated interface. The caller holds the HID lock.
void appendHidDevices(HidBackend& backend, Poco::JSON::Array::Ptr devices, uint16_t vendorId, uint16_t productId);

// {"ok", "devices", "others"}: the consoles of the kind's product, or, when there is none,
// every device of vendor 0x03EB so that the user can pick one whose product id differs.
Poco::JSON::Object::Ptr listConsoleDevices(HidBackend& backend, uint16_t productId);
Poco::JSON::Object::Ptr listAirenceDevices(HidBackend& backend = hidapiBackend());
Poco::JSON::Object::Ptr listAirliteDevices(HidBackend& backend = hidapiBackend());

// A rule write turned into the bytes of one command, or the reason it was refused. No
// bytes and an empty refusal: refused without a log line.
struct ConsoleCommand {
    std::vector<uint8_t> bytes;
    std::string refusal;
    bool ok() const { return !bytes.empty(); }
};

// What a device search opened, and what it saw.
struct OpenedConsole {
    std::unique_ptr<HidHandle> handle;  // null when nothing matched and opened
    std::string name;
    std::string serial;
    std::string usb;
    std::string found;  // "USB name [serial], ..." of the enumerated devices
};

// Picks a console by the node's device field: empty -> the first of the kind's product that
// opens; "VVVV:PPPP" -> by vendor and product (any vendor); anything else -> among vendor
// 0x03EB devices the first whose serial equals it, whose name contains it or whose USB text
// equals it, ignoring the case of A..Z.
OpenedConsole openConsoleDevice(HidBackend& backend, const std::string& host, uint16_t productId);

} // namespace tvq::nodes::hid
