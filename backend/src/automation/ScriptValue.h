#pragma once
#include <cstdint>
#include <string>

namespace tvq {

// A value text as a script sees it, typed by one rule shared by both script engines:
// exactly "true"/"True" and "false"/"False" are booleans; a whole-text base-10 signed
// 64-bit integer is an integer; a whole-text C floating-point number (hex, inf and nan
// included) is a number; anything else stays text. Out-of-range parses do not count.
struct ScriptValue {
    enum class Kind { Boolean, Integer, Number, Text };

    Kind kind = Kind::Text;
    bool boolean = false;
    int64_t integer = 0;
    double number = 0.0;

    static ScriptValue typed(const std::string& text);
};

} // namespace tvq
