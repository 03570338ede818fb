// Reads arbitrary bytes as JSON from outside, also buried under as many levels as the bound
// allows. Nothing may crash or run out of stack; a text that is taken prints as JSON that
// reads back to the same print.
#include "core/OutsideJson.h"

#include <Poco/JSON/Stringifier.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using namespace tvq;

std::string print(const Poco::Dynamic::Var& value)
{
    std::ostringstream out;
    Poco::JSON::Stringifier::stringify(value, out, 0, -1);
    return out.str();
}

void readAndReprint(const std::string& text)
{
    Poco::Dynamic::Var value;
    try {
        value = parseOutsideJson(text);
    } catch (const Poco::Exception&) {
        return; // refused: a syntax error or past the bound
    }
    const std::string printed = print(value);
    try {
        if (print(parseOutsideJson(printed)) != printed)
            std::abort();
    } catch (const Poco::Exception&) {
        std::abort(); // what was read must read again
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    readAndReprint(text);
    // The same bytes one level below the bound: the deepest documents are read, printed and
    // freed by recursion, which must stay within the stack.
    const std::size_t levels = kMaxJsonDepth - 1;
    readAndReprint(std::string(levels, '[') + text + std::string(levels, ']'));
    return 0;
}
