#include "core/PocoJsonText.h"

#include <Poco/JSONString.h>

namespace tvq {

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
    // The string form of toJSON: its stream form writes a byte at a time, many times slower.
    text_ += Poco::toJSON(name, Poco::JSON_WRAP_STRINGS);
    text_ += ':';
    afterKey_ = true;
}

void PocoJsonText::text(const std::string& value) {
    beforeValue();
    text_ += Poco::toJSON(value, Poco::JSON_WRAP_STRINGS);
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
