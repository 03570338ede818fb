#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tvq {

// One placeholder of a string template: "${value}" or "${var00003}", optionally with the
// filter "|xml". The placeholder is the text [start, end).
struct TemplatePlaceholder {
    uint64_t start = 0;  // index of the opening '$'
    uint64_t end = 0;    // one past the closing '}'
    std::string name;    // "value" or "var" + digits, trimmed
    bool xml = false;    // filter "xml" present
};

// Recognises the placeholder that starts exactly at pos. When filterError is given it is set
// to true only when an otherwise valid placeholder failed because of its filter.
bool parsePlaceholder(const std::string& text, std::size_t pos, TemplatePlaceholder& out,
                      bool* filterError = nullptr);
// Every placeholder of a template, in text order.
std::vector<TemplatePlaceholder> parseTemplate(const std::string& text);
// Names of all placeholders other than "value", each once, ordered by text.
std::set<std::string> collectTemplateVariables(const std::string& text);

} // namespace tvq
