#pragma once
// Bytes that stay where they are for the life of the process (files compiled into it). While a
// LastingBytes names them on a thread, a reply sent from inside them may be held back by
// reference rather than copied when the client's socket has no room (see UnsentReply), so a
// crowd of slow readers of one large file costs no copy each. Set it around the send alone.

#include <cstddef>
#include <functional>

namespace tvq {

class LastingBytes {
public:
    LastingBytes(const void* data, std::size_t size) : previous_(current_) { current_ = {data, size}; }
    ~LastingBytes() { current_ = previous_; }
    LastingBytes(const LastingBytes&) = delete;
    LastingBytes& operator=(const LastingBytes&) = delete;

    // Whether these bytes lie inside those named on this thread now.
    static bool cover(const void* data, std::size_t size)
    {
        const auto* begin = static_cast<const char*>(current_.data);
        const auto* bytes = static_cast<const char*>(data);
        const std::less_equal<const char*> notAfter;
        return begin && notAfter(begin, bytes) && notAfter(bytes + size, begin + current_.size);
    }

private:
    struct Range {
        const void* data;
        std::size_t size;
    };
    static inline thread_local Range current_{nullptr, 0}; // none named
    Range previous_;
};

} // namespace tvq
