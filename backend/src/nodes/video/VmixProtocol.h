#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tvq::nodes {

// Splits the byte stream of the vMix TCP API into text lines and the XML documents that
// follow an "XML <count>" line. Holds no socket; the worker feeds it what it reads.
class VmixFramer {
public:
    using Sink = std::function<void(std::string&)>;

    static constexpr std::size_t kMaxLine = 8192;
    static constexpr std::size_t kMaxBuffered = 131072;
    static constexpr std::size_t kMaxDocument = 4194304;

    // Frames everything that is complete; a partial line or document waits for more bytes.
    // Lines come without their line end; empty lines and "XML " announcements are not passed on.
    void feed(const char* data, std::size_t size, const Sink& onLine, const Sink& onDocument);
    void reset();

private:
    std::string buffer_;
    std::string body_;
    bool bodyMode_ = false;
    std::size_t expected_ = 0;
};

struct VmixInput {
    std::string number;
    std::string title;
    std::string type;
    std::string state;
};

// The <input ...> elements of a vMix XML state in document order; attribute texts are
// taken as written (character references stay). Elements without a number are skipped.
std::vector<VmixInput> parseVmixInputs(std::string_view document);

// The text between the first "<name>" and the next "</name>"; empty when either is missing.
std::string extractElementText(std::string_view document, const std::string& name);

// The element text with "True"/"true"/"1" as "1" and "False"/"false"/"0" as "0"; other texts unchanged.
std::string xmlBoolText(std::string_view document, const std::string& name);

// Tally code character as text: '0' safe, '1' program, '2' preview, others the character itself.
std::string tallyText(char code);

// Decimal int at the start of the text (leading blanks and a sign allowed, trailing text
// ignored); false when there is no number or it does not fit an int.
bool readLeadingInt(std::string_view text, int& out);

// Whitespace-separated words of the text.
std::vector<std::string> splitWords(std::string_view text);

} // namespace tvq::nodes
