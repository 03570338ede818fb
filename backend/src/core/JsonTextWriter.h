#pragma once
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace tvq {

// Where RapidJSON's writer puts its output: a std::string filled through a cursor (a
// character costs one store, not a push_back), so the finished text can be handed on
// (into a socket queue or a reply) without another copy.
class JsonStringSink {
public:
    using Ch = char;
    JsonStringSink() : cursor_(text_.data()), limit_(cursor_) {}
    JsonStringSink(const JsonStringSink&) = delete; // the cursor points into text_
    JsonStringSink& operator=(const JsonStringSink&) = delete;

    void Put(char c) {
        reserve(1);
        *cursor_++ = c;
    }
    void Flush() {}
    // Room for `more` characters, grown geometrically.
    void reserve(std::size_t more) {
        if (std::size_t(limit_ - cursor_) < more) grow(more);
    }
    // Only after reserve().
    void putUnsafe(char c) { *cursor_++ = c; }
    // The text written so far; the sink starts again empty.
    std::string take();

private:
    void grow(std::size_t more);

    std::string text_;
    char* cursor_;
    char* limit_;
};

} // namespace tvq

// RapidJSON reserves before each string and then writes it character by character.
namespace rapidjson {
template <>
inline void PutReserve(tvq::JsonStringSink& sink, size_t count) { sink.reserve(count); }
template <>
inline void PutUnsafe(tvq::JsonStringSink& sink, char c) { sink.putUnsafe(c); }
} // namespace rapidjson

namespace tvq {

// Compact JSON text (no blanks, members in the order written), written without building
// objects first. Texts are written as UTF-8: each byte that does not
// belong to a well-formed UTF-8 sequence is written as U+FFFD, so the output is always
// valid UTF-8 (a browser drops a WebSocket whose text frame is not).
class JsonTextWriter {
public:
    JsonTextWriter() : writer_(sink_) {}
    JsonTextWriter(const JsonTextWriter&) = delete;
    JsonTextWriter& operator=(const JsonTextWriter&) = delete;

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
    // An object already written by another JsonTextWriter, put in as it is.
    void rawObject(std::string_view json) { writer_.RawValue(json.data(), json.size(), rapidjson::kObjectType); }

    // The finished text. The writer is done with it: write nothing more.
    std::string take() { return sink_.take(); }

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
