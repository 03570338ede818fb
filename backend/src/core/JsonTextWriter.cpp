#include "core/JsonTextWriter.h"

#include <rapidjson/encodings.h>

#include <algorithm>

namespace tvq {

namespace {

// Input for RapidJSON's UTF-8 check: past the end it yields NUL, which is never a
// continuation byte, so a sequence cut off by the end fails without reading beyond it.
struct BoundedBytes {
    using Ch = char;
    const char* at;
    const char* end;
    char Take() { return at < end ? *at++ : '\0'; }
};

struct DiscardBytes {
    void Put(char) {}
};

struct AppendBytes {
    std::string& out;
    void Put(char c) { out.push_back(c); }
};

bool allAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

bool isUtf8(std::string_view text) {
    if (allAscii(text)) return true;
    BoundedBytes in{text.data(), text.data() + text.size()};
    DiscardBytes none;
    while (in.at < in.end)
        if (!rapidjson::UTF8<>::Validate(in, none)) return false;
    return true;
}

std::string withUtf8Replacements(std::string_view text) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size() + 8);
    const char* const end = text.data() + text.size();
    const char* at = text.data();
    AppendBytes copy{out};
    while (at < end) {
        BoundedBytes in{at, end};
        const std::size_t kept = out.size();
        if (rapidjson::UTF8<>::Validate(in, copy)) {
            at = in.at;
        } else {
            // Only the first byte is replaced: the next one may start a good sequence.
            out.resize(kept);
            out += kReplacement;
            ++at;
        }
    }
    return out;
}

void JsonStringSink::grow(std::size_t more) {
    const std::size_t used = std::size_t(cursor_ - text_.data());
    text_.resize(std::max({used + more, 2 * text_.size(), std::size_t(256)}));
    cursor_ = text_.data() + used;
    limit_ = text_.data() + text_.size();
}

std::string JsonStringSink::take() {
    text_.resize(std::size_t(cursor_ - text_.data()));
    // Room made for a long string is six bytes per character (each could need an escape), and all
    // of it was written when it was made: a 4 MB text could hold 16 MB of memory for as long as
    // it is kept (a snapshot queued to browsers). A text that leaves far more room than it uses
    // is copied into memory of its own size.
    constexpr std::size_t kSpareKept = 64 * 1024;
    if (text_.capacity() - text_.size() > std::max(kSpareKept, text_.size() / 8)) text_.shrink_to_fit();
    std::string text = std::move(text_);
    text_.clear();
    cursor_ = limit_ = text_.data();
    return text;
}

void JsonTextWriter::text(std::string_view value) {
    if (!isUtf8(value)) {
        repaired_ = withUtf8Replacements(value);
        value = repaired_;
    }
    writer_.String(value.data(), rapidjson::SizeType(value.size()));
}

} // namespace tvq
