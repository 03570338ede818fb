#include "automation/ScriptValue.h"

#include <cerrno>
#include <cstdlib>

namespace tvq {

ScriptValue ScriptValue::typed(const std::string& text) {
    ScriptValue v;
    if (text == "true" || text == "True" || text == "false" || text == "False") {
        v.kind = Kind::Boolean;
        v.boolean = text[0] == 't' || text[0] == 'T';
        return v;
    }
    // strtoll/strtod read up to the first zero byte; a text with one inside is not a number.
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    if (text.empty()) return v;

    char* stop = nullptr;
    errno = 0;
    const long long integer = std::strtoll(begin, &stop, 10);
    if (stop == end && stop != begin && errno != ERANGE) {
        v.kind = Kind::Integer;
        v.integer = integer;
        return v;
    }
    errno = 0;
    const double number = std::strtod(begin, &stop);
    if (stop == end && stop != begin && errno != ERANGE) {
        v.kind = Kind::Number;
        v.number = number;
        return v;
    }
    return v;
}

} // namespace tvq
