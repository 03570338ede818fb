#pragma once
#include "core/Utf8Cut.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tvq::nodes {

// How a file is read: 0 auto (by extension), 1 text, 2 xml, 3 json, 4 csv.
using FileFormat = int32_t;
constexpr FileFormat kFormatAuto = 0;
constexpr FileFormat kFormatText = 1;
constexpr FileFormat kFormatXml = 2;
constexpr FileFormat kFormatJson = 3;
constexpr FileFormat kFormatCsv = 4;

// Read options of one File node. delimiter 0 means "choose from the text".
struct FileOptions {
    FileFormat format = kFormatAuto;
    bool header = true;
    char delimiter = 0;
};

struct FileField {
    std::string path;
    std::string value;
};

// The outcome of one read: decoded text plus the flat, ordered field list.
struct FileContent {
    FileFormat format = kFormatText;
    std::string encoding;
    std::string text;
    bool textCut = false;
    std::vector<FileField> fields;
    bool truncated = false;
    std::unordered_map<std::string, std::size_t> fieldIndex;
};

struct FileParseResult {
    bool ok = false;
    std::string error;
    FileContent content;
};

constexpr std::size_t kMaxFields = 10000;
constexpr std::size_t kMaxTextBytes = 1048576;

// Decodes and parses the bytes of one file; never throws.
FileParseResult parseFileContent(const std::string& bytes, FileFormat format, const FileOptions& options);

FileFormat formatFromExtension(const std::string& name);
std::string formatName(FileFormat format);
bool parseFormatName(const std::string& word, FileFormat& format);

// Text decoding; sets encoding to the name of what was found.
std::string decodeText(const std::string& bytes, std::string& encoding);
std::string windows1252ToUtf8(const std::string& bytes);
std::string utf16ToUtf8(const unsigned char* data, std::size_t units, bool bigEndian);

// Helpers shared by the format readers.
void addField(FileContent& content, const std::string& path, const std::string& value);
inline bool fieldsFull(const FileContent& content) { return content.fields.size() >= kMaxFields; }
std::string fieldKey(const std::string& name);
std::string uniqueName(std::unordered_map<std::string, int>& counters, const std::string& name);
std::string trimBlank(const std::string& text);
void appendUtf8(std::string& out, uint32_t codePoint);
std::string sanitizeUtf8(const std::string& text);
int utf8SequenceLength(const unsigned char* pos, const unsigned char* end);
std::string cleanErrorText(const std::string& text);
void textToFields(const std::string& text, FileContent& content);

} // namespace tvq::nodes
