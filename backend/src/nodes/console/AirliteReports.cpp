/*
 * Decodes input reports into key and text pairs, one report at a time and without keeping state.
 * decodeInputReport checks the header, works out how many bytes count and wraps them in
 * ReportBytes; decodeCommand then picks a layout by command number and appends to the result. Data
 * starts at byte 2 in each layout, and a value whose byte is absent is left out, so a short report
 * sets fewer keys instead of false zeros.
 */
#include "nodes/console/AirliteReports.h"

#include <cstdio>
#include <initializer_list>

namespace tvq::nodes::airlite {

namespace {

// The valid bytes of one report; anything at or beyond `count` is absent.
class ReportBytes {
public:
    // Only points at the caller's buffer, which must outlive it. at() does no check of its own, so
    // has() must come first for the same index.
    ReportBytes(const uint8_t* bytes, std::size_t count) : bytes_(bytes), count_(count) {}
    bool has(std::size_t index) const { return index < count_; }
    uint8_t at(std::size_t index) const { return bytes_[index]; }

private:
    const uint8_t* bytes_;
    std::size_t count_;
};

const char* bit(uint8_t byte, int n) { return (byte >> n) & 1 ? "1" : "0"; }
const char* flag(uint8_t byte) { return byte != 0 ? "1" : "0"; }

void perModule(const ReportBytes& r, const std::string& prefix, int size, InputReport& out) {
    // Module i sits in byte i + 1, so module 1 is byte 2. The loop ends at the first absent byte,
    // and the raw byte is passed on as decimal text.
    for (int i = 1; i <= size && r.has(static_cast<std::size_t>(i) + 1); ++i)
        out.values.emplace_back(prefix + "/" + std::to_string(i), std::to_string(r.at(static_cast<std::size_t>(i) + 1)));
}

// Flags from b2 on, one key per byte, while the bytes are present.
void flags(const ReportBytes& r, std::initializer_list<const char*> keys, InputReport& out) {
    std::size_t index = 2;
    for (const char* key : keys) {
        if (!r.has(index)) return;
        out.values.emplace_back(key, flag(r.at(index)));
        ++index;
    }
}

void decodeCommand(const ReportBytes& r, uint8_t command, InputReport& out) {
    // Set in advance for all cases; the default branch takes it back.
    out.known = true;
    switch (command) {
    case 0x01:
        if (r.has(3)) out.firmware = std::to_string(r.at(2)) + "." + std::to_string(r.at(3));
        return;
    case 0x04:
        for (int n = 1; n <= 8; ++n) {
            // Byte 2 holds the eight "a" switches and byte 3 the "b" ones, lowest bit first: byte
            // 2 = 0x04 sets only switch/3a to "1". Each byte is checked by itself, so the "a" half
            // survives when byte 3 is absent.
            if (r.has(2)) out.values.emplace_back("switch/" + std::to_string(n) + "a", bit(r.at(2), n - 1));
            if (r.has(3)) out.values.emplace_back("switch/" + std::to_string(n) + "b", bit(r.at(3), n - 1));
        }
        return;
    case 0x0B: return perModule(r, "comm", 3, out);
    case 0x0C: return perModule(r, "cough", 3, out);
    case 0x0D: return perModule(r, "vt", 8, out);
    case 0x20: return perModule(r, "on", 8, out);
    case 0x21:
        if (r.has(2))
            for (int n = 1; n <= 8; ++n) out.values.emplace_back("cue/" + std::to_string(n), bit(r.at(2), n - 1));
        if (r.has(3)) {
            out.values.emplace_back("cue/aux", bit(r.at(3), 0));
            out.values.emplace_back("cue/nonstop", bit(r.at(3), 1));
            out.values.emplace_back("cue/air", bit(r.at(3), 2));
        }
        return;
    case 0x22: return perModule(r, "fader", 8, out);
    case 0x23: return flags(r, {"auto_cue/crm", "auto_cue/ann"}, out);
    case 0x24: return perModule(r, "src_sel", 8, out);
    case 0x25: return flags(r, {"non_stop"}, out);
    case 0x26: return flags(r, {"mic_on"}, out);
    case 0x27: return flags(r, {"gpo/1", "gpo/2"}, out);
    case 0x28: return flags(r, {"on_air/1", "on_air/2"}, out);
    case 0x29: return flags(r, {"silence_detection"}, out);
    case 0x2A: return perModule(r, "module", 8, out);
    case 0x2B: return flags(r, {"crm_mute"}, out);
    case 0x2C: return perModule(r, "track", 8, out);
    case 0x2D: return flags(r, {"phone_ringing"}, out);
    case 0x30: {
        static const char* const names[] = {"prog_l", "prog_r", "phones_l", "phones_r", "crm_l", "crm_r"};
        for (std::size_t i = 0; i < 6 && r.has(i + 2); ++i)
            out.values.emplace_back(std::string("metering/") + names[i], meteringText(r.at(i + 2)));
        return;
    }
    default:
        out.known = false;
        return;
    }
}

} // namespace

std::string meteringText(uint8_t byte) {
    char text[16];
    // The low six bits give -50 to 13 and the top two a step of 25 hundredths: 0xBC has 60 and 2,
    // which prints "10.50"; 0x00 prints "-50.00".
    std::snprintf(text, sizeof text, "%d.%02d", (byte & 0x3F) - 50, (byte >> 6) * 25);
    return text;
}

InputReport decodeInputReport(const uint8_t* bytes, std::size_t length) {
    InputReport out;
    if (length < 2) {
        out.ignoredBecause = "short report (" + std::to_string(length) + " bytes)";
        return out;
    }
    // Needs bit 7 of the command byte; a report without it is turned away before any value is
    // read.
    if ((bytes[1] & 0x80) == 0) {
        out.ignoredBecause = "report without input bit (byte 1 = " + std::to_string(bytes[1]) + ")";
        return out;
    }
    std::size_t count = length;
    // Bytes past the stated length are treated as absent: with byte 0 = 4 in a 64-byte read, only
    // modules 1 and 2 are reported. A value outside the range leaves the full read length in
    // force.
    if (bytes[0] >= 2 && bytes[0] <= 10 && bytes[0] < length) count = bytes[0];
    out.accepted = true;
    // Bit 6 is dropped along with bit 7, so 0x84 and 0xC4 both decode as command 0x04.
    out.command = bytes[1] & 0x3F;
    // An unknown command still leaves accepted true; the caller tells it apart by known being
    // false.
    decodeCommand(ReportBytes(bytes, count), out.command, out);
    return out;
}

// Commands 0x2D and 0x30 are decoded above but are not in this list, so their values come only
// from reports the console sends without a request from here.
const std::vector<uint8_t>& stateRequestCommands() {
    static const std::vector<uint8_t> commands = {0x01, 0x04, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26,
                                                  0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x0B, 0x0C, 0x0D};
    return commands;
}

} // namespace tvq::nodes::airlite
