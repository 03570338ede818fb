/*
 * Finds the "${...}" markers in a template text and turns the valid ones into a span, a name and
 * an xml flag. The scan jumps from one "${" to the next and lets the single-marker check decide
 * whether it counts; what fails the check is left out of the result and stays plain text. The
 * functions keep no state between calls.
 */
#include "core/TemplatePlaceholder.h"

namespace tvq {

namespace {

std::string trimBlanks(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

bool isValidName(const std::string& name) {
    if (name == "value") return true;
    // At least one digit must follow: "var7" passes, "var" and "var7a" do not.
    if (name.size() <= 3 || name.compare(0, 3, "var") != 0) return false;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    return true;
}

} // namespace

bool parsePlaceholder(const std::string& text, std::size_t pos, TemplatePlaceholder& out, bool* filterError) {
    if (filterError) *filterError = false;
    if (pos >= text.size() || text[pos] != '$') return false;
    if (pos + 1 >= text.size() || text[pos + 1] != '{') return false;
    if (pos + 2 >= text.size()) return false;
    // The first '}' closes the marker, so markers do not nest.
    const std::size_t close = text.find('}', pos + 2);
    if (close == std::string::npos) return false;

    const std::string body = text.substr(pos + 2, close - (pos + 2));
    const std::size_t bar = body.find('|');
    const std::string name = trimBlanks(bar == std::string::npos ? body : body.substr(0, bar));
    if (!isValidName(name)) return false;

    bool xml = false;
    if (bar != std::string::npos) {
        // An empty filter, as in "${value|}", is an error as well.
        if (trimBlanks(body.substr(bar + 1)) != "xml") {
            if (filterError) *filterError = true;
            return false;
        }
        xml = true;
    }
    out.start = pos;
    // For "a${value}" and pos 1 the '}' is at 8, so the span is [1, 9).
    out.end = close + 1;
    out.name = name;
    out.xml = xml;
    return true;
}

std::vector<TemplatePlaceholder> parseTemplate(const std::string& text) {
    std::vector<TemplatePlaceholder> result;
    std::size_t pos = 0;
    // The size is checked first because size() - 2 would wrap round on a shorter text.
    while (text.size() >= 2 && pos <= text.size() - 2) {
        const std::size_t found = text.find("${", pos);
        if (found == std::string::npos) break;
        TemplatePlaceholder ph;
        if (parsePlaceholder(text, found, ph)) {
            pos = ph.end;
            result.push_back(std::move(ph));
        } else {
            // Steps past the "${" only, so in "${x ${value}" the inner marker is still found.
            pos = found + 2;
        }
    }
    return result;
}

std::set<std::string> collectTemplateVariables(const std::string& text) {
    std::set<std::string> names;
    for (auto& ph : parseTemplate(text)) {
        if (ph.name != "value") names.insert(std::move(ph.name));
    }
    return names;
}

} // namespace tvq
