#pragma once
#include "nodes/file/FileContent.h"

#include <Poco/Dynamic/Var.h>

#include <string>

namespace tvq::nodes {

constexpr std::size_t kJsonParserDepth = 56;
constexpr int kJsonWalkDepth = 48;

// Parses with member order kept, the depth limit above and no comments; false with the
// parser's display text.
bool parseJsonDocument(const std::string& text, Poco::Dynamic::Var& value, std::string& error);
void jsonToFields(const Poco::Dynamic::Var& value, const std::string& path, FileContent& content, int depth);

} // namespace tvq::nodes
