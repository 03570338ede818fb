#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tvq {

// Compact JSON text with exactly the bytes POCO's stringify gives a tree of the same values
// (each byte of a text escaped as POCO escapes it; bytes that are not UTF-8 passed on as they
// are), written without building the tree. A reply that has always been a POCO tree keeps
// its bytes this way. Members come out in the order they are written: a plain POCO object
// prints them in ascending order of name, so write them in that order.
class PocoJsonText {
public:
    void startObject() { open('{'); }
    void endObject() { close('}'); }
    void startArray() { open('['); }
    void endArray() { close(']'); }
    void key(const std::string& name);
    void text(const std::string& value);
    void integer(int64_t value);
    void boolean(bool value);

    const std::string& str() const { return text_; }
    // Starts again empty, keeping the room already taken.
    void clear();
    // Hands the text over (out's old room becomes this writer's) and starts again empty.
    void moveTo(std::string& out);

private:
    void open(char bracket);
    void close(char bracket);
    void beforeValue();

    std::string text_;
    std::vector<bool> firstInLevel_;
    bool afterKey_ = false;
};

} // namespace tvq
