#include "core/PocoJsonText.h"

#include <Poco/JSONString.h>

#include <array>

namespace tvq {

namespace {

// What POCO writes for each byte inside a text, asked of POCO once: empty for a byte it
// writes as it is. Its own loop writes a byte at a time (about 20 MB/s); runs of plain bytes
// are copied whole here instead.
const std::array<std::string, 256>& escapes() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> out;
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            std::string escaped = Poco::toJSON(byte, 0);
            if (escaped != byte) out[b] = std::move(escaped);
        }
        return out;
    }();
    return table;
}

void appendQuoted(std::string& out, const std::string& value) {
    const auto& table = escapes();
    out.reserve(out.size() + value.size() + 2);
    out += '"';
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string& escaped = table[static_cast<unsigned char>(value[i])];
        if (escaped.empty()) continue;
        out.append(value, plainFrom, i - plainFrom);
        out += escaped;
        plainFrom = i + 1;
    }
    out.append(value, plainFrom, std::string::npos);
    out += '"';
}

} // namespace

void PocoJsonText::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (firstInLevel_.empty()) return;
    if (!firstInLevel_.back()) text_ += ',';
    firstInLevel_.back() = false;
}

void PocoJsonText::open(char bracket) {
    beforeValue();
    text_ += bracket;
    firstInLevel_.push_back(true);
}

void PocoJsonText::close(char bracket) {
    if (!firstInLevel_.empty()) firstInLevel_.pop_back();
    text_ += bracket;
}

void PocoJsonText::key(const std::string& name) {
    beforeValue();
    appendQuoted(text_, name);
    text_ += ':';
    afterKey_ = true;
}

void PocoJsonText::text(const std::string& value) {
    beforeValue();
    appendQuoted(text_, value);
}

void PocoJsonText::integer(int64_t value) {
    beforeValue();
    text_ += std::to_string(value);
}

void PocoJsonText::boolean(bool value) {
    beforeValue();
    text_ += value ? "true" : "false";
}

void PocoJsonText::clear() {
    text_.clear();
    firstInLevel_.clear();
    afterKey_ = false;
}

void PocoJsonText::moveTo(std::string& out) {
    out.swap(text_);
    clear();
}

} // namespace tvq
