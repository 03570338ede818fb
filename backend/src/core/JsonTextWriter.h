#pragma once
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace tvq {

// Where RapidJSON's writer puts its output: the end of a std::string, so the finished
// text can be moved on (into a socket queue or a reply) without another copy.
class JsonStringSink {
public:
    using Ch = char;
    explicit JsonStringSink(std::string& text) : text_(text) {}
    void Put(char c) { text_.push_back(c); }
    void Flush() {}
    void reserve(std::size_t more) { text_.reserve(text_.size() + more); }

private:
    std::string& text_;
};

// Compact JSON text (no blanks, members in the order written) appended to a string,
// without building objects first. Texts are written as UTF-8: each byte that does not
// belong to a well-formed UTF-8 sequence is written as U+FFFD, so the output is always
// valid UTF-8 (a browser drops a WebSocket whose text frame is not).
class JsonTextWriter {
public:
    explicit JsonTextWriter(std::string& out) : sink_(out), writer_(sink_) {}

    // Room for about `bytes` more text: a large text then grows without being copied.
    void reserve(std::size_t bytes) { sink_.reserve(bytes); }

    void startObject() { writer_.StartObject(); }
    void endObject() { writer_.EndObject(); }
    void startArray() { writer_.StartArray(); }
    void endArray() { writer_.EndArray(); }
    // Member names are the program's own ASCII names.
    void key(std::string_view name) { writer_.Key(name.data(), rapidjson::SizeType(name.size())); }
    void text(std::string_view value);
    void boolean(bool value) { writer_.Bool(value); }
    void integer(int64_t value) { writer_.Int64(value); }

private:
    JsonStringSink sink_;
    rapidjson::Writer<JsonStringSink> writer_;
    std::string repaired_; // reused for the rare text that is not UTF-8
};

// True when every byte of text belongs to a well-formed UTF-8 sequence.
bool isUtf8(std::string_view text);
// The text with each byte outside a well-formed UTF-8 sequence replaced by U+FFFD.
std::string withUtf8Replacements(std::string_view text);

} // namespace tvq
