/*
 * Splits the vMix byte stream into text lines and counted XML documents, and reads single values
 * out of both. VmixFramer keeps its position between feed() calls, so a message may arrive in
 * pieces of any size. The free functions hold no state and use plain text searches instead of an
 * XML parser; text they cannot read gives an empty result or false.
 */
#include "nodes/video/VmixProtocol.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace tvq::nodes {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// "XML <count>": the count when it is a usable document size, 0 otherwise.
std::size_t announcedLength(std::string_view rest) {
    std::size_t i = 0;
    while (i < rest.size() && isSpace(rest[i])) ++i;
    if (i == rest.size() || rest[i] < '0' || rest[i] > '9') return 0;
    // The limit is tested after each digit, so the value never comes near the range of uint64_t,
    // however many digits follow.
    uint64_t value = 0;
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(rest[i] - '0');
        if (value > UINT32_MAX) return 0;
    }
    return value <= VmixFramer::kMaxDocument ? static_cast<std::size_t>(value) : 0;
}

// Returns the raw text between the quotes, with XML entities left as they are. A missing attribute
// and an unclosed quote both give an empty string.
std::string attributeValue(std::string_view attributes, const std::string& name) {
    const std::string opener = name + "=\"";
    const std::size_t at = attributes.find(opener);
    if (at == std::string_view::npos) return {};
    const std::size_t start = at + opener.size();
    const std::size_t end = attributes.find('"', start);
    if (end == std::string_view::npos) return {};
    return std::string(attributes.substr(start, end - start));
}

} // namespace

void VmixFramer::reset() {
    buffer_.clear();
    body_.clear();
    bodyMode_ = false;
    expected_ = 0;
}

void VmixFramer::feed(const char* data, std::size_t size, const Sink& onLine, const Sink& onDocument) {
    buffer_.append(data, size);
    std::size_t pos = 0; // consumed bytes of buffer_, erased once at the end
    for (;;) {
        if (bodyMode_) {
            if (pos == buffer_.size()) break;
            // Takes no more than the document still lacks. With 100 bytes expected and 60
            // buffered, 60 are moved, 40 stay expected and the loop ends until the next feed().
            const std::size_t take = std::min(buffer_.size() - pos, expected_);
            body_.append(buffer_, pos, take);
            pos += take;
            expected_ -= take;
            if (expected_ > 0) break;
            // Skips the line break after a document if it is already here. If it arrives with a
            // later chunk, it forms an empty line, which is dropped below.
            if (pos < buffer_.size() && buffer_[pos] == '\r') ++pos;
            if (pos < buffer_.size() && buffer_[pos] == '\n') ++pos;
            bodyMode_ = false;
            std::string document;
            // The swap leaves body_ empty, and the mode is already reset, so the framer is ready
            // for the next message before the sink runs.
            document.swap(body_);
            onDocument(document);
            continue;
        }
        const std::size_t lf = buffer_.find('\n', pos);
        if (lf == std::string::npos) break;
        std::string line = buffer_.substr(pos, lf - pos);
        pos = lf + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMaxLine) line.resize(kMaxLine);
        if (line.size() >= 4 && line.compare(0, 4, "XML ") == 0) {
            // "XML 1234" switches to body mode for the next 1234 bytes. When the count is 0 or
            // unusable the framer stays in line mode; in either case this line is not passed to
            // onLine.
            const std::size_t length = announcedLength(std::string_view(line).substr(4));
            if (length > 0) {
                bodyMode_ = true;
                expected_ = length;
                body_.clear();
            }
            continue;
        }
        if (!line.empty()) onLine(line);
    }
    buffer_.erase(0, pos);
    // What remains here is a line without its end, since body bytes are moved to body_ at once.
    // The limit stops it from growing forever.
    if (buffer_.size() > kMaxBuffered) buffer_.clear();
}

std::vector<VmixInput> parseVmixInputs(std::string_view document) {
    std::vector<VmixInput> inputs;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t at = document.find("<input", pos);
        if (at == std::string_view::npos) break;
        const std::size_t after = at + 6;
        // A space must follow the tag name, otherwise the enclosing "<inputs>" element would be
        // read as an input.
        if (after >= document.size() || !isSpace(document[after])) {
            pos = after;
            continue;
        }
        std::size_t start = after;
        while (start < document.size() && isSpace(document[start])) ++start;
        const std::size_t close = document.find('>', start);
        if (close == std::string_view::npos) break;
        const std::string_view attributes = document.substr(start, close - start);
        pos = close + 1;
        VmixInput input{attributeValue(attributes, "number"), attributeValue(attributes, "title"),
                        attributeValue(attributes, "type"), attributeValue(attributes, "state")};
        // An input without a number cannot be addressed by a path, so it is left out.
        if (!input.number.empty()) inputs.push_back(std::move(input));
    }
    return inputs;
}

std::string extractElementText(std::string_view document, const std::string& name) {
    // Matches only an opening tag without attributes and takes its first occurrence.
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    const std::size_t at = document.find(open);
    if (at == std::string_view::npos) return {};
    const std::size_t start = at + open.size();
    const std::size_t end = document.find(close, start);
    if (end == std::string_view::npos) return {};
    return std::string(document.substr(start, end - start));
}

std::string xmlBoolText(std::string_view document, const std::string& name) {
    std::string text = extractElementText(document, name);
    if (text == "True" || text == "true" || text == "1") return "1";
    if (text == "False" || text == "false" || text == "0") return "0";
    // Other text, the empty one included, is passed on unchanged.
    return text;
}

std::string tallyText(char code) {
    switch (code) {
    case '0': return "safe";
    case '1': return "program";
    case '2': return "preview";
    default: return std::string(1, code);
    }
}

// Reads as strtol does: leading spaces and a sign are accepted and trailing text is ignored, so
// "12abc" gives 12. On failure out keeps its old value.
bool readLeadingInt(std::string_view text, int& out) {
    const std::string copy(text);
    const char* begin = copy.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would look
    // like a failure.
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

std::vector<std::string> splitWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !isSpace(text[i])) ++i;
        // Trailing spaces end the scan with an empty word, which is not added.
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

} // namespace tvq::nodes
