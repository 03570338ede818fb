/*
 * Reads XML text into a flat vector of elements and turns that tree into path and text pairs.
 * parseXml scans once from left to right and links elements to parent and children by index, so
 * the vector may grow while the tree is being built. Text and attribute values pass through
 * decodeEntities, and a DOCTYPE is stepped over by skipDeclaration without being interpreted.
 * xmlToFields then walks the finished list from a given position downwards; the nesting limit
 * enforced while parsing also bounds its recursion.
 */
#include "nodes/file/XmlReader.h"

#include <cstring>

namespace tvq::nodes {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Near the end of the text compare sees fewer characters and reports a difference. pos must not
// exceed text.size(), or compare throws.
bool startsWith(const std::string& text, std::size_t pos, const char* prefix) {
    return text.compare(pos, std::strlen(prefix), prefix) == 0;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Appends the character of a numeric reference; false when the name is no number.
bool appendNumericReference(const std::string& name, std::string& out) {
    if (name.size() < 2 || name[0] != '#') return false;
    uint64_t value = 0;
    if (name[1] == 'x' || name[1] == 'X') {
        if (name.size() < 3) return false;
        for (std::size_t i = 2; i < name.size(); ++i) {
            if (!isHex(name[i])) return false;
            const char c = name[i];
            const int d = isDigit(c) ? c - '0' : (c >= 'a' ? c - 'a' + 10 : c - 'A' + 10);
            // Stops growing once past the highest code point, so a long run of digits cannot
            // overflow, yet the loop still checks each remaining digit. For #x41 the value goes 4,
            // then 4 * 16 + 1 = 65, the letter A.
            if (value <= 0x10FFFF) value = value * 16 + static_cast<uint64_t>(d);
        }
    } else {
        for (std::size_t i = 1; i < name.size(); ++i) {
            if (!isDigit(name[i])) return false;
            if (value <= 0x10FFFF) value = value * 10 + static_cast<uint64_t>(name[i] - '0');
        }
    }
    // Too large a number becomes the replacement character. Control characters other than tab,
    // line feed and carriage return are dropped, but the reference still counts as handled, so the
    // caller does not copy it out literally.
    if (value > 0x10FFFF) appendUtf8(out, 0xFFFD);
    else if (value < 0x20 && value != 0x09 && value != 0x0A && value != 0x0D) {
    } else appendUtf8(out, static_cast<uint32_t>(value));
    return true;
}

} // namespace

// Decodes the range from start up to but not including end and appends to out, which keeps what it
// already holds. Output is not scanned again, so &amp;lt; becomes the text &lt; and not a
// less-than sign.
void decodeEntities(const std::string& text, std::size_t start, std::size_t end, std::string& out) {
    std::size_t i = start;
    while (i < end) {
        const char c = text[i];
        if (c == '&') {
            const std::size_t semi = text.find(';', i + 1);
            // The semicolon must lie inside the range and at most 12 characters after the
            // ampersand. Otherwise the ampersand is ordinary text and scanning resumes right
            // behind it, so "a & b" survives unchanged.
            if (semi == std::string::npos || semi >= end || semi - i > 12) {
                out.push_back('&');
                ++i;
                continue;
            }
            const std::string name = text.substr(i + 1, semi - i - 1);
            if (name == "amp") out.push_back('&');
            else if (name == "lt") out.push_back('<');
            else if (name == "gt") out.push_back('>');
            else if (name == "quot") out.push_back('"');
            else if (name == "apos") out.push_back('\'');
            else if (!appendNumericReference(name, out)) out.append(text, i, semi - i + 1);
            i = semi + 1;
        } else if (c == '\r') {
            // CR LF and a lone CR both become one LF. A carriage return written as &#13; takes the
            // other branch and is kept.
            out.push_back('\n');
            ++i;
            if (i < end && text[i] == '\n') ++i;
        } else {
            out.push_back(c);
            ++i;
        }
    }
}

// Expects position at the "<!" and returns the index just behind the closing '>', or nothing when
// the text ends first. In <!DOCTYPE a [<!ENTITY b "]>">]> the quoted ]> is ignored, the next '>'
// is still inside the brackets, and only the last one ends the declaration.
std::optional<std::size_t> skipDeclaration(const std::string& text, std::size_t position) {
    std::size_t i = position + 2;
    int brackets = 0;
    char quote = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
            ++i;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            if (brackets > 0) --brackets;
        } else if (brackets > 0 && startsWith(text, i, "<!--")) {
            // Comments in the bracketed part are skipped whole; an apostrophe in one would
            // otherwise open a quote and hide the real end.
            const std::size_t close = text.find("-->", i + 4);
            if (close == std::string::npos) return std::nullopt;
            i = close + 3;
            continue;
        } else if (c == '>' && brackets == 0) {
            return i + 1;
        }
        ++i;
    }
    return std::nullopt;
}

// Returns true only when exactly one root element was read and closed. On false, error holds the
// reason and elements may hold the part read so far.
bool parseXml(const std::string& text, std::vector<XmlElement>& elements, std::string& error) {
    elements.clear();
    elements.emplace_back();
    // Index of the innermost open element; 0 means the scan is outside the root.
    int current = 0;
    int open = 0;
    bool rootSeen = false;
    const std::size_t n = text.size();
    std::size_t pos = 0;
    if (text.empty()) {
        error = "no root element";
        return false;
    }
    while (pos < n) {
        if (text[pos] != '<') {
            std::size_t end = text.find('<', pos);
            if (end == std::string::npos) end = n;
            if (current != 0) {
                // Appends, because text can arrive in pieces around children, comments and CDATA:
                // a<b/>c leaves "ac" on the parent.
                decodeEntities(text, pos, end, elements[static_cast<std::size_t>(current)].text);
            } else {
                for (std::size_t i = pos; i < end; ++i) {
                    if (!isBlank(text[i])) {
                        error = "text outside the root element";
                        return false;
                    }
                }
            }
            pos = end;
            continue;
        }
        if (startsWith(text, pos, "<!--")) {
            const std::size_t close = text.find("-->", pos + 4);
            if (close == std::string::npos) {
                error = "unterminated comment";
                return false;
            }
            pos = close + 3;
            continue;
        }
        if (startsWith(text, pos, "<![CDATA[")) {
            if (current == 0) {
                error = "CDATA outside the root element";
                return false;
            }
            const std::size_t close = text.find("]]>", pos + 9);
            if (close == std::string::npos) {
                error = "unterminated CDATA section";
                return false;
            }
            // CDATA is taken over as it stands, with no entity decoding and no line end
            // conversion.
            elements[static_cast<std::size_t>(current)].text.append(text, pos + 9, close - pos - 9);
            pos = close + 3;
            continue;
        }
        if (startsWith(text, pos, "<?")) {
            const std::size_t close = text.find("?>", pos + 2);
            if (close == std::string::npos) {
                error = "unterminated processing instruction";
                return false;
            }
            pos = close + 2;
            continue;
        }
        // Must come after the comment and CDATA checks, since both of those also begin with "<!".
        if (startsWith(text, pos, "<!")) {
            if (current != 0) {
                error = "unexpected declaration inside an element";
                return false;
            }
            const auto after = skipDeclaration(text, pos);
            if (!after) {
                error = "unterminated declaration";
                return false;
            }
            pos = *after;
            continue;
        }
        if (startsWith(text, pos, "</")) {
            const std::size_t close = text.find('>', pos + 2);
            if (close == std::string::npos) {
                error = "unterminated closing tag";
                return false;
            }
            if (current == 0) {
                error = "closing tag without an open element";
                return false;
            }
            // Trimming lets a closing tag such as </a > match its start tag.
            const std::string name = trimBlank(text.substr(pos + 2, close - pos - 2));
            const XmlElement& cur = elements[static_cast<std::size_t>(current)];
            if (name != cur.name) {
                error = "closing tag </" + name + "> does not match <" + cur.name + ">";
                return false;
            }
            current = cur.parent;
            --open;
            pos = close + 1;
            continue;
        }
        // A start tag.
        std::size_t i = pos + 1;
        while (i < n && !isBlank(text[i]) && text[i] != '>' && text[i] != '/') ++i;
        XmlElement element;
        element.name = text.substr(pos + 1, i - pos - 1);
        if (element.name.empty()) {
            error = "a tag without a name";
            return false;
        }
        // Refers into the local element, so it must not be used after the move into the vector
        // below.
        const std::string& name = element.name;
        bool selfClosing = false;
        for (;;) {
            while (i < n && isBlank(text[i])) ++i;
            if (i >= n) {
                error = "unexpected end of document inside <" + name + ">";
                return false;
            }
            if (text[i] == '>') {
                ++i;
                break;
            }
            if (text[i] == '/') {
                // A slash is accepted only directly before '>'.
                if (i + 1 < n && text[i + 1] == '>') {
                    selfClosing = true;
                    i += 2;
                    break;
                }
                error = "malformed tag <" + name + ">";
                return false;
            }
            const std::size_t nameStart = i;
            while (i < n && !isBlank(text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '/') ++i;
            if (i == nameStart) {
                error = "malformed attribute in <" + name + ">";
                return false;
            }
            const std::string attrName = text.substr(nameStart, i - nameStart);
            while (i < n && isBlank(text[i])) ++i;
            if (i >= n || text[i] != '=') {
                error = "attribute '" + attrName + "' has no value";
                return false;
            }
            ++i;
            while (i < n && isBlank(text[i])) ++i;
            if (i >= n || (text[i] != '"' && text[i] != '\'')) {
                error = "the value of attribute '" + attrName + "' is not quoted";
                return false;
            }
            const char quote = text[i];
            // Only the same kind of quote ends the value, so the other kind, '>' and '<' may
            // appear inside it.
            const std::size_t close = text.find(quote, i + 1);
            if (close == std::string::npos) {
                error = "unterminated attribute value";
                return false;
            }
            // Checked before the duplicate test, so with 256 attributes stored even a repeated
            // name is refused.
            if (element.attributes.size() >= kXmlMaxAttributes) {
                error = "too many attributes on <" + name + ">";
                return false;
            }
            bool duplicate = false;
            for (const auto& a : element.attributes)
                if (a.first == attrName) duplicate = true;
            // The first value of a repeated attribute wins; later ones are skipped without an
            // error.
            if (!duplicate) {
                std::string value;
                decodeEntities(text, i + 1, close, value);
                element.attributes.emplace_back(attrName, std::move(value));
            }
            i = close + 1;
        }
        if (current == 0) {
            if (rootSeen) {
                error = "more than one root element";
                return false;
            }
            rootSeen = true;
        }
        // Entry 0 counts too, so a document can have at most 99999 elements.
        if (elements.size() >= kXmlMaxEntries) {
            error = "too many elements";
            return false;
        }
        element.parent = current;
        const int position = static_cast<int>(elements.size());
        elements.push_back(std::move(element));
        // Looked up by index after the push_back, which may have moved all entries to new memory.
        elements[static_cast<std::size_t>(current)].children.push_back(position);
        if (!selfClosing) {
            // Only elements that stay open count towards the depth, so a self-closing one is still
            // accepted inside 48 open elements.
            ++open;
            if (open > kXmlMaxOpen) {
                error = "elements nested too deeply";
                return false;
            }
            current = position;
        }
        pos = i;
    }
    if (current == 0) {
        if (rootSeen) return true;
        error = "no root element";
        return false;
    }
    error = "unexpected end of document (<" + elements[static_cast<std::size_t>(current)].name + "> is not closed)";
    return false;
}

// Adds fields for the children of position, not for that entry itself. <a x="1">t</a> gives a = t
// and a@x = 1; once there is a child, as in <a x="1">t<b/></a>, it gives a/@x = 1, a/#text = t and
// an empty a/b.
void xmlToFields(const std::vector<XmlElement>& elements, int position, const std::string& prefix,
                 FileContent& content) {
    // One set of counters per parent: siblings with the same name need distinct keys, while equal
    // names under different parents already differ by path.
    std::unordered_map<std::string, int> counters;
    for (int childPos : elements[static_cast<std::size_t>(position)].children) {
        if (fieldsFull(content)) {
            content.truncated = true;
            return;
        }
        const XmlElement& child = elements[static_cast<std::size_t>(childPos)];
        const std::string key = uniqueName(counters, fieldKey(child.name));
        const std::string path = prefix.empty() ? key : prefix + "/" + key;
        const std::string t = trimBlank(child.text);
        if (child.children.empty()) {
            // An element with neither text nor attributes still gets an empty field, so its
            // presence shows; with attributes alone, those stand for it.
            if (!t.empty() || child.attributes.empty()) addField(content, path, t);
            for (const auto& a : child.attributes) addField(content, path + "@" + fieldKey(a.first), a.second);
        } else {
            for (const auto& a : child.attributes) addField(content, path + "/@" + fieldKey(a.first), a.second);
            if (!t.empty()) addField(content, path + "/#text", t);
            xmlToFields(elements, childPos, path, content);
        }
    }
}

} // namespace tvq::nodes
