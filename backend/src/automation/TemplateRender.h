#pragma once
#include <functional>
#include <string>
#include <vector>

namespace tvq {

// What a render found wrong, in template order.
struct RenderReport {
    std::vector<std::string> missingVariables; // one per placeholder whose variable was not found
    std::vector<std::string> badPlaceholders;  // placeholders refused for an unknown filter, as written
};

// Looks a placeholder name up; false when it has no value.
using TemplateLookup = std::function<bool(const std::string& name, std::string& value)>;

// Replaces "${value}" / "${varNNNNN}" (optionally "|xml") by the lookup's text. A missing
// variable becomes empty text; a malformed placeholder stays in the output as written.
std::string renderTemplate(const std::string& tmpl, const TemplateLookup& lookup, RenderReport* report = nullptr);

// XML text escape; control bytes other than tab, LF and CR are dropped, UTF-8 passes through.
std::string xmlEscape(const std::string& text);

} // namespace tvq
