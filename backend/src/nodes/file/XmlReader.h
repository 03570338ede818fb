#pragma once
#include "nodes/file/FileContent.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tvq::nodes {

// One entry of the flat element list; entry 0 is the document itself.
struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<int> children;
    int parent = -1;
};

constexpr std::size_t kXmlMaxEntries = 100000;
constexpr int kXmlMaxOpen = 48;
constexpr std::size_t kXmlMaxAttributes = 256;

// A small non-validating parser for the documents playout programs export.
bool parseXml(const std::string& text, std::vector<XmlElement>& elements, std::string& error);
void xmlToFields(const std::vector<XmlElement>& elements, int position, const std::string& prefix,
                 FileContent& content);
void decodeEntities(const std::string& text, std::size_t start, std::size_t end, std::string& out);
std::optional<std::size_t> skipDeclaration(const std::string& text, std::size_t position);

} // namespace tvq::nodes
