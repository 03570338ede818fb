/*
 * Builds the bytes of an OSC message from two texts, an address and a value whose type is guessed
 * from its spelling. `encodeOscMessage` classifies the value, then appends address, type tag and
 * argument, each filled up to a multiple of four bytes. It does not check the address, so callers
 * run `isValidOscAddress` first, after any "@value" has been replaced. The functions share no
 * changing state and can be called from several threads at once.
 */
#include "nodes/message/OscPacket.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace tvq::nodes {

namespace {

// The "C" locale for strtoll_l/strtod_l, created once and kept for the process.
locale_t cLocale() {
    // In a process locale with a decimal comma, parsing "0.5" would stop at the point and the
    // value would go out as a string.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Changes A to Z only, whatever the locale; other bytes, such as those of UTF-8 characters, stay
// as they are.
std::string lowerAscii(std::string text) {
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// OSC wants the highest byte first: 42 becomes 00 00 00 2A.
void appendBigEndian(std::string& bytes, uint32_t value) {
    bytes.push_back(static_cast<char>((value >> 24) & 0xFF));
    bytes.push_back(static_cast<char>((value >> 16) & 0xFF));
    bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
    bytes.push_back(static_cast<char>(value & 0xFF));
}

void appendOscString(std::string& bytes, const std::string& text) {
    bytes += text;
    // The terminator is added even when the length already fits: "/abc" takes 8 bytes, while ",i"
    // takes 4. Padding counts from the start of the packet, which works because each part before
    // it also ended on a multiple of four.
    bytes.push_back('\0');
    padToFour(bytes);
}

} // namespace

// The order of the tests decides the type. Quotes come first, so that "42" written with quotes is
// sent as a string and without them as an int.
OscArgument classifyOscArgument(const std::string& text) {
    OscArgument arg;
    if (text.empty()) return arg;
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        arg.kind = OscArgKind::String;
        arg.text = text.substr(1, text.size() - 2);
        return arg;
    }
    const std::string lower = lowerAscii(text);
    if (lower == "true" || lower == "false") {
        arg.kind = OscArgKind::Int;
        arg.intValue = lower == "true" ? 1 : 0;
        return arg;
    }
    // strtoll/strtod stop at a zero byte; such a text is never a whole number.
    const bool hasZero = text.find('\0') != std::string::npos;
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    if (!hasZero) {
        char* stop = nullptr;
        errno = 0;
        const long long value = strtoll_l(begin, &stop, 10, cLocale());
        // `stop == end` demands that the whole text was used, so "12abc" and "42 " are no
        // integers, though leading blanks are skipped. A value beyond 32 bits is not cut:
        // 3000000000 goes on to the float test.
        if (stop == end && stop != begin && errno != ERANGE && value >= INT32_MIN && value <= INT32_MAX) {
            arg.kind = OscArgKind::Int;
            arg.intValue = static_cast<int32_t>(value);
            return arg;
        }
        stop = nullptr;
        errno = 0;
        const double number = strtod_l(begin, &stop, cLocale());
        // The bounds keep the cast to float from overflowing and also reject "inf", which then
        // travels as text like "nan". `strtod_l` reads hexadecimal too, so "0x10" becomes the
        // float 16.
        if (stop == end && stop != begin && errno != ERANGE && !std::isnan(number) && number > -1e38 &&
            number < 1e38) {
            arg.kind = OscArgKind::Float;
            arg.floatValue = static_cast<float>(number);
            return arg;
        }
    }
    arg.kind = OscArgKind::String;
    arg.text = text;
    return arg;
}

void padToFour(std::string& bytes) {
    while (bytes.size() % 4 != 0) bytes.push_back('\0');
}

std::string encodeOscMessage(const std::string& address, const std::string& value, std::string& description) {
    const OscArgument arg = classifyOscArgument(value);
    std::string packet;
    appendOscString(packet, address);
    switch (arg.kind) {
    case OscArgKind::None:
        // Without an argument the type tag string is still sent, as a comma and three zero bytes.
        appendOscString(packet, ",");
        description = "(kein Argument)";
        break;
    case OscArgKind::Int:
        appendOscString(packet, ",i");
        appendBigEndian(packet, static_cast<uint32_t>(arg.intValue));
        description = "i " + std::to_string(arg.intValue);
        break;
    case OscArgKind::Float: {
        appendOscString(packet, ",f");
        uint32_t bits = 0;
        // Copies the bit pattern, as a cast would convert the number: 0.5 gives 0x3F000000.
        std::memcpy(&bits, &arg.floatValue, sizeof(bits));
        appendBigEndian(packet, bits);
        // Fixed notation with six decimals, independent of the process locale.
        char text[64];
        // Cannot run out of room: below 1e38 there are at most 38 digits before the point, so
        // sign, point and six decimals make 46 characters. The result is therefore not tested.
        const auto result = std::to_chars(text, text + sizeof(text), static_cast<double>(arg.floatValue),
                                          std::chars_format::fixed, 6);
        description = "f " + std::string(text, result.ptr);
        break;
    }
    case OscArgKind::String:
        appendOscString(packet, ",s");
        appendOscString(packet, arg.text);
        description = "s " + arg.text;
        break;
    }
    return packet;
}

// "/cart/3" gives "", "cart" and "3". Keeping the empty segments means that joining the list with
// '/' restores the text exactly, which `substituteValue` relies on.
std::vector<std::string> splitSegments(const std::string& text) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = text.find('/', start);
        if (slash == std::string::npos) {
            segments.push_back(text.substr(start));
            return segments;
        }
        segments.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
}

bool hasValueSegment(const std::string& address) {
    // Compares whole segments, so "/cart/@value1" does not count.
    for (const auto& segment : splitSegments(address))
        if (segment == "@value") return true;
    return false;
}

std::string substituteValue(const std::string& address, const std::string& value) {
    std::string result;
    bool first = true;
    for (const auto& segment : splitSegments(address)) {
        if (!first) result.push_back('/');
        first = false;
        // The value is inserted as it is, slashes included, and is not searched again, so a value
        // "@value" does not lead to another replacement.
        result += segment == "@value" ? value : segment;
    }
    return result;
}

bool isValidOscAddress(const std::string& address) {
    if (address.size() < 2 || address[0] != '/') return false;
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        // A zero byte has to be caught by the first test, because `strchr` would also find the
        // terminator of its list. Empty segments as in "//a" pass here.
        if (byte <= 0x20 || byte == 0x7F || std::strchr("#*,?[]{}", c) != nullptr) return false;
    }
    return true;
}

} // namespace tvq::nodes
