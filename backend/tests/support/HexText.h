#pragma once
#include <string>

namespace tvq::test {

// Bytes as lower-case hexadecimal, two digits each, as peer scripts print what they received.
inline std::string hexText(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0x0F];
    }
    return out;
}

} // namespace tvq::test
