#pragma once
#include <string>

namespace tvq {

// Append keeps what the document does not mention; replace removes the current
// configuration first.
enum class ImportMode : int { Append = 0, Replace = 1 };

// "append" or "replace" in any letter case (not trimmed); false leaves mode unchanged.
bool parseImportMode(const std::string& text, ImportMode& mode);
const char* importModeName(ImportMode mode);

} // namespace tvq
