#include "storage/CompactJson.h"

#include "core/OutsideJson.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/NumberParser.h>

#include <rapidjson/reader.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tvq {

namespace {

// RapidJSON turns an escaped low surrogate without its high half ("\udc00") into the bytes
// of a surrogate code point, which the POCO parser refuses. Such bytes cannot come from the
// text itself: its UTF-8 is checked, and that check refuses them.
bool hasLoneSurrogate(const char* str, std::size_t length)
{
    for (const char* at = str; (at = static_cast<const char*>(std::memchr(at, '\xED', length - (at - str))));) {
        ++at;
        if (at < str + length && (static_cast<unsigned char>(*at) & 0xE0) == 0xA0)
            return true;
    }
    return false;
}

// Builds the tree through the document's own handler; only numbers take a detour: they
// arrive as text and are read as POCO reads them (text with '.', 'e' or 'E' is a floating
// value, else a signed 64-bit value if it fits, else an unsigned one, else refused). Text
// nested past the bound is refused as it opens: the tree is read by recursion later.
struct PocoRulesHandler {
    rapidjson::Document& doc;
    JsonNesting nesting;

    bool Null() { return doc.Null(); }
    bool Bool(bool b) { return doc.Bool(b); }
    bool Int(int i) { return doc.Int64(i); }
    bool Uint(unsigned u) { return doc.Int64(u); }
    bool Int64(int64_t i) { return doc.Int64(i); }
    bool Uint64(uint64_t u) { return doc.Uint64(u); }
    bool Double(double d) { return doc.Double(d); }
    bool RawNumber(const char* str, rapidjson::SizeType length, bool)
    {
        const std::string text(str, length);
        if (text.find_first_of(".eE") != std::string::npos) {
            double d = 0;
            return Poco::NumberParser::tryParseFloat(text, d) && doc.Double(d);
        }
        // Read with overflow detection: the POCO number parser wraps some integers past 64 bits
        // (2^64 reads as 0); such a number ends this reading, and the text's check names it.
        const char* end = text.data() + text.size();
        int64_t i = 0;
        if (const auto read = std::from_chars(text.data(), end, i); read.ec == std::errc() && read.ptr == end)
            return doc.Int64(i);
        uint64_t u = 0;
        const auto read = std::from_chars(text.data(), end, u);
        return read.ec == std::errc() && read.ptr == end && doc.Uint64(u);
    }
    bool String(const char* str, rapidjson::SizeType length, bool copy)
    {
        return !hasLoneSurrogate(str, length) && doc.String(str, length, copy);
    }
    bool StartObject() { return nesting.open() && doc.StartObject(); }
    bool Key(const char* str, rapidjson::SizeType length, bool copy)
    {
        return !hasLoneSurrogate(str, length) && doc.Key(str, length, copy);
    }
    bool EndObject(rapidjson::SizeType members)
    {
        nesting.close();
        return doc.EndObject(members);
    }
    bool StartArray() { return nesting.open() && doc.StartArray(); }
    bool EndArray(rapidjson::SizeType elements)
    {
        nesting.close();
        return doc.EndArray(elements);
    }
};

// The text for RapidJSON's reader. Past the end it yields NUL without moving: the reader's
// UTF-8 check takes the continuation bytes of a sequence without looking for the end, and a
// sequence cut off by the end of the text must not make it read beyond the text.
struct BoundedText {
    using Ch = char;
    const char* begin;
    const char* at;
    const char* end;

    Ch Peek() const { return at < end ? *at : '\0'; }
    Ch Take() { return at < end ? *at++ : '\0'; }
    std::size_t Tell() const { return static_cast<std::size_t>(at - begin); }
    // Only for parsing in place, which is not used.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }
};

constexpr unsigned kParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag;

Poco::JSON::Object::Ptr toPocoObject(const rapidjson::Value& value)
{
    Poco::JSON::Object::Ptr object = new Poco::JSON::Object;
    for (auto m = value.MemberBegin(); m != value.MemberEnd(); ++m)
        object->set(std::string(memberName(m->name)), toPocoValue(m->value));
    return object;
}

Poco::JSON::Array::Ptr toPocoArray(const rapidjson::Value& value)
{
    Poco::JSON::Array::Ptr array = new Poco::JSON::Array;
    for (auto e = value.Begin(); e != value.End(); ++e)
        array->add(toPocoValue(*e));
    return array;
}

} // namespace

bool parseCompactJson(const std::string& text, rapidjson::Document& out)
{
    BoundedText in{text.data(), text.data(), text.data() + text.size()};
    bool ok = false;
    auto generate = [&](rapidjson::Document& doc) {
        rapidjson::Reader reader;
        PocoRulesHandler handler{doc, {}};
        ok = !reader.Parse<kParseFlags>(in, handler).IsError();
        return ok;
    };
    try {
        out.Populate(generate);
    } catch (...) {
        return false;
    }
    // An embedded NUL ends RapidJSON's reading early, and POCO has its own view of a lone
    // value at the top: the POCO parser judges such texts.
    return ok && in.Tell() == text.size() && (out.IsObject() || out.IsArray());
}

Poco::Dynamic::Var toPocoValue(const rapidjson::Value& value)
{
    switch (value.GetType()) {
    case rapidjson::kNullType: return {};
    case rapidjson::kFalseType: return false;
    case rapidjson::kTrueType: return true;
    case rapidjson::kStringType: return std::string(value.GetString(), value.GetStringLength());
    case rapidjson::kObjectType: return toPocoObject(value);
    case rapidjson::kArrayType: return toPocoArray(value);
    case rapidjson::kNumberType:
        if (value.IsInt64())
            return Poco::Int64(value.GetInt64());
        if (value.IsUint64())
            return Poco::UInt64(value.GetUint64());
        return value.GetDouble();
    }
    return {};
}

const rapidjson::Value* lastMember(const rapidjson::Value& object, std::string_view key)
{
    const rapidjson::Value* found = nullptr;
    for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m)
        if (memberName(m->name) == key)
            found = &m->value;
    return found;
}

} // namespace tvq
