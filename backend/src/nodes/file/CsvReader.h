#pragma once
#include "nodes/file/FileContent.h"

#include <string>
#include <vector>

namespace tvq::nodes {

using CsvRow = std::vector<std::string>;

constexpr std::size_t kCsvMaxFieldsPerRow = 512;
constexpr std::size_t kCsvMaxRows = 100000;
constexpr std::size_t kCsvListedRows = 100;

// Adds the table summary of a CSV text; false with a message when it cannot be read.
bool csvToFields(const std::string& text, const FileOptions& options, FileContent& content, std::string& error);
char detectDelimiter(const std::string& text);
bool parseCsv(const std::string& text, char delimiter, std::vector<CsvRow>& table, bool& truncated,
              std::string& error);

} // namespace tvq::nodes
