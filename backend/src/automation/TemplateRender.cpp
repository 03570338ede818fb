/*
 * Expands placeholders in one left-to-right pass, copying the literal text between them to the
 * output. Looked-up text is appended and not rescanned, so a value containing "${" is not expanded
 * again. Escaping is applied per placeholder, on its request, through xmlEscape; problems go to
 * the optional report without stopping the render.
 */
#include "automation/TemplateRender.h"

#include "core/TemplatePlaceholder.h"

namespace tvq {

std::string renderTemplate(const std::string& tmpl, const TemplateLookup& lookup, RenderReport* report) {
    std::string out;
    out.reserve(tmpl.size());
    std::size_t pos = 0;
    while (tmpl.size() >= 2 && tmpl.size() - pos >= 2) {
        const auto open = tmpl.find("${", pos);
        if (open == std::string::npos) break;
        out.append(tmpl, pos, open - pos);
        TemplatePlaceholder ph;
        bool filterError = false;
        if (parsePlaceholder(tmpl, open, ph, &filterError)) {
            std::string text;
            if (!lookup || !lookup(ph.name, text)) {
                // A failed lookup may have left partial text behind.
                text.clear();
                if (report) report->missingVariables.push_back(ph.name);
            }
            out += ph.xml ? xmlEscape(text) : text;
            pos = static_cast<std::size_t>(ph.end);
        } else {
            if (filterError && report) {
                const auto close = tmpl.find('}', open);
                report->badPlaceholders.push_back(
                    tmpl.substr(open, close == std::string::npos ? std::string::npos : close - open + 1));
            }
            // Consumes just the two opening characters, so a valid placeholder later in the
            // rejected text is still found.
            out += "${";
            pos = open + 2;
        }
    }
    if (pos < tmpl.size()) out.append(tmpl, pos, std::string::npos);
    return out;
}

std::string xmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // Compared unsigned: as a signed char, UTF-8 byte 0xC3 would be -61 and get dropped
            // here.
            if (byte < 32 && byte != 9 && byte != 10 && byte != 13) break;
            out += ch;
        }
    }
    return out;
}

} // namespace tvq
