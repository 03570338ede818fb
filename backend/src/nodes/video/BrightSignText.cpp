/*
 * Converts text between plain strings and the forms used on the wire: values are encoded for a
 * form, and a variable listing is scanned into a map. The scan passes each name and value to the
 * entity decoder, which is a fixed sequence of in-place replacements. Nothing here keeps state
 * between calls except constant strings.
 */
#include "nodes/video/BrightSignText.h"

namespace tvq::nodes {

std::string formUrlEncode(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        // Bytes from 0x80 up are negative where char is signed and would index outside the hex
        // table. As unsigned, the UTF-8 pair C3 A9 becomes "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                          byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (kept) {
            out += c;
        } else if (byte == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // An empty `from` matches at every position, so the loop below would never end.
    if (from.empty()) return;
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

std::string xmlUnescape(const std::string& text) {
    std::string out = text;
    replaceAll(out, "&lt;", "<");
    replaceAll(out, "&gt;", ">");
    replaceAll(out, "&quot;", "\"");
    replaceAll(out, "&apos;", "'");
    replaceAll(out, "&amp;", "&");
    return out;
}

std::map<std::string, std::string> parseUserVars(const std::string& xmlText) {
    static const std::string open = "<BrightSignVar";
    static const std::string close = "</BrightSignVar>";
    static const std::string nameAttr = "name=\"";
    std::map<std::string, std::string> vars;
    std::size_t pos = 0;
    while (true) {
        const std::size_t start = xmlText.find(open, pos);
        if (start == std::string::npos) break;
        const std::size_t gt = xmlText.find('>', start + open.size());
        if (gt == std::string::npos) break;
        // Moved before the checks below, so each `continue` goes on behind this tag instead of
        // finding it again.
        pos = gt + 1;
        const std::size_t attr = xmlText.find(nameAttr, start);
        // The search runs to the end of the text; a hit behind `gt` belongs to a later tag.
        if (attr == std::string::npos || attr > gt) continue;
        const std::size_t nameStart = attr + nameAttr.size();
        const std::size_t quote = xmlText.find('"', nameStart);
        if (quote == std::string::npos || quote > gt) continue;
        const std::string name = xmlUnescape(xmlText.substr(nameStart, quote - nameStart));
        std::string value;
        // A self-closing tag has no closing tag of its own; searching for one would swallow the
        // next variable.
        if (xmlText[gt - 1] != '/') {
            const std::size_t end = xmlText.find(close, gt);
            if (end != std::string::npos) {
                value = xmlUnescape(xmlText.substr(gt + 1, end - gt - 1));
                pos = end + close.size();
            }
        }
        // A name that occurs twice keeps its last value.
        if (!name.empty()) vars[name] = value;
    }
    return vars;
}

std::string stripBrightSignPrefix(const std::string& path) {
    static const std::string longPrefix = "/BrightSign-Player";
    static const std::string shortPrefix = "/BrightSign";
    // The longer prefix goes first: the short one matches it too and would leave "-Player/x".
    if (path.compare(0, longPrefix.size(), longPrefix) == 0) return path.substr(longPrefix.size());
    if (path.compare(0, shortPrefix.size(), shortPrefix) == 0) return path.substr(shortPrefix.size());
    return {};
}

} // namespace tvq::nodes
