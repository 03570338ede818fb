#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tvq::nodes {

// Open Sound Control 1.0 messages with at most one argument, typed from a text value.
// Numbers are read in the "C" locale whatever the process locale is.

enum class OscArgKind : int { None = 0, Int = 1, Float = 2, String = 3 };

struct OscArgument {
    OscArgKind kind = OscArgKind::None;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string text;
};

// Empty -> none; "..." quoted -> string without the quotes; true/false (any case) -> int 1/0;
// a whole 32-bit decimal integer -> int; a whole finite number within (-1e38, 1e38) -> float;
// anything else -> the text as a string.
OscArgument classifyOscArgument(const std::string& text);

// Zero bytes until the length is a multiple of 4.
void padToFour(std::string& bytes);

// The datagram for `address` with the argument typed from `value`; `description` tells
// the argument ("i 42", "f 0.500000", "s text" or "(kein Argument)").
std::string encodeOscMessage(const std::string& address, const std::string& value, std::string& description);

// All '/'-separated segments, empty ones included ("" gives one empty segment).
std::vector<std::string> splitSegments(const std::string& text);
// True when one segment of the address is exactly "@value".
bool hasValueSegment(const std::string& address);
// The address with every "@value" segment replaced by `value`.
std::string substituteValue(const std::string& address, const std::string& value);

// At least 2 bytes, a leading '/', no space, control byte, 0x7F or any of #*,?[]{}.
bool isValidOscAddress(const std::string& address);

} // namespace tvq::nodes
