/*
 * Decodes the bytes of a file to UTF-8 and turns them into a flat, ordered list of path and value
 * pairs. parseFileContent() is the entry point: it decodes, cuts the text to its limit, and hands
 * it to the XML, JSON, CSV or plain text reader. Those readers share the helpers here for building
 * keys, keeping names distinct and adding fields. Parse errors and exceptions come back as a
 * result with ok false and a message.
 */
#include "nodes/file/FileContent.h"

#include "nodes/file/CsvReader.h"
#include "nodes/file/JsonReader.h"
#include "nodes/file/XmlReader.h"

#include <Poco/Exception.h>

#include <new>

namespace tvq::nodes {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Indexed by byte value minus 0x80, so the 32 entries serve bytes 0x80 to 0x9F.
const uint16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

bool isBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isBlankText(const std::string& text) {
    for (char c : text)
        if (!isBlankChar(c)) return false;
    return true;
}

bool wellFormedUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const int n = utf8SequenceLength(p, end);
        if (n == 0) return false;
        p += n;
    }
    return true;
}

// Expects a length that utf8SequenceLength() returned for the same position and does no checks
// itself. Example: E2 82 AC with n = 3 gives 0x2000 | 0x80 | 0x2C = 0x20AC.
uint32_t decodeSequence(const unsigned char* p, int n) {
    switch (n) {
    case 1: return p[0];
    case 2: return ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    case 3: return ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    default: return ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    }
}

// Non-ASCII code points that fieldKey() treats as a gap. The last range includes U+FFFD, so
// characters that decoding had to replace do not end up in keys.
bool isKeySeparatorCodePoint(uint32_t cp) {
    return (cp >= 0x80 && cp <= 0xA0) || cp == 0x1680 || cp == 0x180E || (cp >= 0x2000 && cp <= 0x200F) ||
           (cp >= 0x2028 && cp <= 0x202F) || (cp >= 0x205F && cp <= 0x206F) || cp == 0x3000 || cp == 0xFEFF ||
           (cp >= 0xFFF0 && cp <= 0xFFFF);
}

bool isKeyAscii(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '#': case '+': case '-': case '.': case ':': case '@': case '_': return true;
    default: return false;
    }
}

// Drops partial results after an exception, so a failed read does not expose half of its fields.
void resetContent(FileContent& content) {
    content = FileContent{};
    content.format = kFormatText;
}

} // namespace

// Returns the length of the sequence at p, or 0 when it is malformed, cut off by end, or p is
// already at end. Callers must handle 0 themselves, since adding it to a pointer would loop
// forever.
int utf8SequenceLength(const unsigned char* p, const unsigned char* end) {
    if (p >= end) return 0;
    const unsigned char b0 = *p;
    const std::ptrdiff_t left = end - p;
    auto cont = [](unsigned char b) { return b >= 0x80 && b <= 0xBF; };
    if (b0 <= 0x7F) return 1;
    // Lead bytes C0 and C1 are refused because they could only encode ASCII in an overlong form.
    if (b0 >= 0xC2 && b0 <= 0xDF) return (left >= 2 && cont(p[1])) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (left < 3) return 0;
        const unsigned char b1 = p[1];
        bool ok;
        // The narrower second-byte ranges exclude overlong forms after E0 and the surrogates
        // U+D800 to U+DFFF after ED.
        if (b0 == 0xE0) ok = b1 >= 0xA0 && b1 <= 0xBF;
        else if (b0 == 0xED) ok = b1 >= 0x80 && b1 <= 0x9F;
        else ok = cont(b1);
        return (ok && cont(p[2])) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (left < 4) return 0;
        const unsigned char b1 = p[1];
        bool ok;
        // Likewise, F0 excludes overlong forms and F4 stops at U+10FFFF.
        if (b0 == 0xF0) ok = b1 >= 0x90 && b1 <= 0xBF;
        else if (b0 == 0xF4) ok = b1 >= 0x80 && b1 <= 0x8F;
        else ok = cont(b1);
        return (ok && cont(p[2]) && cont(p[3])) ? 4 : 0;
    }
    return 0;
}

// Code points that UTF-8 cannot carry, surrogates and values above U+10FFFF, are written as the
// replacement character. Example: 0xE9 becomes C3 A9, from 0xC0 | 3 and 0x80 | 0x29.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Well-formed text is returned unchanged. Otherwise each byte that starts no valid sequence
// becomes one replacement character, and scanning resumes at the very next byte, so valid text
// after a bad byte is kept. The result can be longer than the input, because one bad byte turns
// into three.
std::string sanitizeUtf8(const std::string& text) {
    if (wellFormedUtf8(text)) return text;
    std::string out;
    out.reserve(text.size() + 8);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const int n = utf8SequenceLength(p, end);
        if (n == 0) {
            appendUtf8(out, kReplacement);
            ++p;
        } else {
            out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
            p += n;
        }
    }
    return out;
}

// Every byte maps to some character, so this conversion cannot fail; that is why decodeText() can
// use it as its last resort.
std::string windows1252ToUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (unsigned char b : bytes) {
        if (b < 0x80) out.push_back(static_cast<char>(b));
        else if (b < 0xA0) appendUtf8(out, kCp1252High[b - 0x80]);
        else appendUtf8(out, b);
    }
    return out;
}

// units counts 16-bit units, and data must hold twice as many bytes.
std::string utf16ToUtf8(const unsigned char* data, std::size_t units, bool bigEndian) {
    std::string out;
    out.reserve(units * 2);
    auto unitAt = [&](std::size_t i) -> uint32_t {
        const unsigned char a = data[2 * i], b = data[2 * i + 1];
        return bigEndian ? ((uint32_t(a) << 8) | b) : ((uint32_t(b) << 8) | a);
    };
    for (std::size_t i = 0; i < units; ++i) {
        const uint32_t u = unitAt(i);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < units) {
                const uint32_t low = unitAt(i + 1);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // Joins a surrogate pair and skips its second half. Example: D83D DE00 gives
                    // 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
                    appendUtf8(out, 0x10000 + ((u - 0xD800) * 0x400) + (low - 0xDC00));
                    ++i;
                    continue;
                }
            }
            // Only the unpaired high surrogate is replaced; the unit after it is read in its own
            // right on the next pass.
            appendUtf8(out, kReplacement);
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

// A byte order mark decides first; without one, well-formed UTF-8 is preferred, and anything else
// is read as Windows-1252. The check order matters, because nearly any byte string would pass as
// Windows-1252. Plain ASCII and empty input are reported as "utf-8".
std::string decodeText(const std::string& bytes, std::string& encoding) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::string text;
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        encoding = "utf-8-bom";
        // The mark settles the encoding, so stray bad bytes are replaced here instead of switching
        // the whole text to Windows-1252.
        text = sanitizeUtf8(bytes.substr(3));
    } else if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        encoding = "utf-16le";
        // The division drops an odd trailing byte: 5 bytes are the mark plus one unit.
        text = utf16ToUtf8(b + 2, (n - 2) / 2, false);
    } else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        encoding = "utf-16be";
        text = utf16ToUtf8(b + 2, (n - 2) / 2, true);
    } else if (wellFormedUtf8(bytes)) {
        encoding = "utf-8";
        text = bytes;
    } else {
        encoding = "windows-1252";
        text = windows1252ToUtf8(bytes);
    }
    // NUL characters are removed whatever the encoding, so the readers do not meet them.
    if (text.find('\0') != std::string::npos) {
        std::string clean;
        clean.reserve(text.size());
        for (char c : text)
            if (c != '\0') clean.push_back(c);
        text.swap(clean);
    }
    return text;
}

// Appends a field unless the list is full. fieldIndex holds each path's position in fields, so the
// two must change together. The first value for a path wins and later ones are ignored; the value
// is sanitized, the path is stored as given.
void addField(FileContent& content, const std::string& path, const std::string& value) {
    if (content.fields.size() >= kMaxFields) {
        content.truncated = true;
        return;
    }
    if (content.fieldIndex.count(path)) return;
    content.fieldIndex.emplace(path, content.fields.size());
    content.fields.push_back(FileField{path, sanitizeUtf8(value)});
}

// Makes one path segment from a free-form name. Runs of other characters shrink to a single
// underscore between kept parts and vanish at both ends: "Preis (EUR)" becomes "Preis_EUR". A
// slash is never kept, so a key cannot split into two path levels.
std::string fieldKey(const std::string& name) {
    std::string out;
    bool pendingSeparator = false;
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    const auto* end = p + name.size();
    auto keep = [&](const unsigned char* from, int n) {
        if (pendingSeparator && !out.empty()) out.push_back('_');
        pendingSeparator = false;
        out.append(reinterpret_cast<const char*>(from), static_cast<std::size_t>(n));
    };
    while (p < end) {
        const int n = utf8SequenceLength(p, end);
        if (n == 0) {
            pendingSeparator = true;
            ++p;
            continue;
        }
        if (n == 1) {
            if (isKeyAscii(*p)) keep(p, 1);
            else pendingSeparator = true;
        } else if (isKeySeparatorCodePoint(decodeSequence(p, n))) {
            pendingSeparator = true;
        } else {
            keep(p, n);
        }
        p += n;
    }
    // Names with nothing left, and the two dot names, share one placeholder; callers that need
    // distinct names pass the result through uniqueName().
    if (out.empty() || out == "." || out == "..") return "_";
    if (out.size() > 80) out.resize(utf8CutLength(out, 80));
    return out;
}

// Returns name itself the first time and adds "#2", "#3" and so on for repeats. The caller keeps
// one counters map for each set of names that must differ.
std::string uniqueName(std::unordered_map<std::string, int>& counters, const std::string& name) {
    auto it = counters.find(name);
    if (it == counters.end()) {
        counters.emplace(name, 1);
        return name;
    }
    int& count = it->second;
    std::string candidate;
    do {
        ++count;
        candidate = name + "#" + std::to_string(count);
    } while (counters.count(candidate));
    counters.emplace(candidate, 1);
    return candidate;
}

std::string trimBlank(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && isBlankChar(text[b])) ++b;
    while (e > b && isBlankChar(text[e - 1])) --e;
    return text.substr(b, e - b);
}

// Makes a message fit on one line: control characters, line breaks included, become spaces, and
// the text is held to 240 bytes plus the dots.
std::string cleanErrorText(const std::string& text) {
    std::string out = sanitizeUtf8(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    if (out.size() > 240) {
        out.resize(utf8CutLength(out, 240));
        out += "...";
    }
    return out;
}

// Accepts CR LF, LF and a lone CR, even mixed, each as one break. A break at the very end does not
// start another line: "a\n" counts 1 line, "a\n\nb" counts 3.
void textToFields(const std::string& text, FileContent& content) {
    std::string first, last;
    std::size_t count = 0;
    std::size_t start = 0;
    const std::size_t n = text.size();
    while (start < n) {
        std::size_t pos = start;
        while (pos < n && text[pos] != '\r' && text[pos] != '\n') ++pos;
        std::string line = text.substr(start, pos - start);
        if (count == 0) first = line;
        last = std::move(line);
        ++count;
        if (pos >= n) break;
        if (text[pos] == '\r' && pos + 1 < n && text[pos + 1] == '\n') pos += 2;
        else pos += 1;
        start = pos;
    }
    addField(content, "firstLine", first);
    addField(content, "lastLine", last);
    addField(content, "lineCount", std::to_string(count));
}

FileFormat formatFromExtension(const std::string& name) {
    // Folders are cut off first so that a dot in a folder name is not taken for an extension.
    const std::size_t slash = name.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    if (dot == std::string::npos) return kFormatText;
    std::string ext = base.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ext == "xml" || ext == "wddx") return kFormatXml;
    if (ext == "json") return kFormatJson;
    if (ext == "csv" || ext == "tsv") return kFormatCsv;
    return kFormatText;
}

std::string formatName(FileFormat format) {
    switch (format) {
    case kFormatAuto: return "auto";
    case kFormatXml: return "xml";
    case kFormatJson: return "json";
    case kFormatCsv: return "csv";
    default: return "text";
    }
}

// Ignores ASCII case and accepts every word formatName() returns. An unknown word leaves format
// untouched.
bool parseFormatName(const std::string& word, FileFormat& format) {
    std::string w = word;
    for (char& c : w)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (w == "auto") format = kFormatAuto;
    else if (w == "text" || w == "txt" || w == "plain") format = kFormatText;
    else if (w == "xml") format = kFormatXml;
    else if (w == "json") format = kFormatJson;
    else if (w == "csv") format = kFormatCsv;
    else return false;
    return true;
}

FileParseResult parseFileContent(const std::string& bytes, FileFormat format, const FileOptions& options) {
    FileParseResult result;
    FileContent& content = result.content;
    try {
        // No file name is known here, so auto falls back to text; callers resolve the extension
        // beforehand.
        content.format = format == kFormatAuto ? kFormatText : format;
        std::string text = decodeText(bytes, content.encoding);
        // The limit applies to the decoded UTF-8, not to the raw bytes, and the readers below work
        // on the cut text.
        if (text.size() > kMaxTextBytes) {
            text.resize(utf8CutLength(text, kMaxTextBytes));
            content.textCut = true;
        }
        content.text = std::move(text);
        const std::string& t = content.text;
        switch (content.format) {
        case kFormatXml:
        case kFormatJson:
        case kFormatCsv:
            // A blank file is valid in the structured formats and simply has no fields.
            if (isBlankText(t)) break;
            if (content.format == kFormatXml) {
                std::vector<XmlElement> elements;
                std::string error;
                if (!parseXml(t, elements, error)) {
                    result.error = cleanErrorText("invalid XML: " + error);
                    // Leaving here keeps ok false, but the decoded text and its encoding stay in
                    // the result.
                    return result;
                }
                xmlToFields(elements, 0, std::string(), content);
            } else if (content.format == kFormatJson) {
                std::size_t i = 0;
                while (i < t.size() && isBlankChar(t[i])) ++i;
                // The blank check above guarantees that i stops on a character inside the text.
                // Lone values such as 42 are refused here, before the parser runs.
                if (t[i] != '{' && t[i] != '[') {
                    result.error = "invalid JSON: the document must be an object or an array";
                    return result;
                }
                Poco::Dynamic::Var value;
                std::string error;
                if (!parseJsonDocument(t, value, error)) {
                    result.error = cleanErrorText("invalid JSON: " + error);
                    return result;
                }
                jsonToFields(value, std::string(), content, 0);
            } else {
                std::string error;
                if (!csvToFields(t, options, content, error)) {
                    result.error = cleanErrorText("invalid CSV: " + error);
                    return result;
                }
            }
            break;
        default:
            if (t.empty()) {
                addField(content, "firstLine", "");
                addField(content, "lastLine", "");
                addField(content, "lineCount", "0");
            } else {
                textToFields(t, content);
            }
            break;
        }
        result.ok = true;
    } catch (const std::bad_alloc&) {
        result.ok = false;
        result.error = "out of memory while reading the file";
        // The handlers run from specific to general, because both bad_alloc and Poco::Exception
        // derive from std::exception.
        resetContent(content);
    } catch (const Poco::Exception& e) {
        result.ok = false;
        result.error = cleanErrorText("cannot read the file: " + e.displayText());
        resetContent(content);
    } catch (const std::exception& e) {
        result.ok = false;
        result.error = cleanErrorText("cannot read the file: " + std::string(e.what()));
        resetContent(content);
    }
    return result;
}

} // namespace tvq::nodes
