/*
 * Converts between the import modes and their lower-case words, accepting either word in any
 * letter case.
 */
#include "storage/ImportMode.h"

#include <cctype>

namespace tvq {

bool parseImportMode(const std::string& text, ImportMode& mode)
{
    std::string lower;
    lower.reserve(text.size());
    // unsigned char keeps bytes above 127 from reaching std::tolower as negative values, which is
    // undefined.
    for (unsigned char c : text)
        lower.push_back(static_cast<char>(std::tolower(c)));
    if (lower == "append") {
        mode = ImportMode::Append;
        return true;
    }
    if (lower == "replace") {
        mode = ImportMode::Replace;
        return true;
    }
    return false;
}

const char* importModeName(ImportMode mode)
{
    return mode == ImportMode::Replace ? "replace" : "append";
}

} // namespace tvq
