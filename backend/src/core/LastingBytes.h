#pragma once
// Bytes that stay where they are for the life of the process (files compiled into it). A reply
// made of them need not be copied for each reader: while the HTTP front serves a request on a
// thread it offers a sender here (Direct), and a handler that writes lasting bytes hands them to
// it (send). Their part that the client's socket has no room for then waits as a reference to
// where they are (see UnsentReply), so a crowd of slow readers of one large file costs no copy
// each. Without a sender (a HEAD request, a front of another kind) the handler writes as usual.

#include <cstddef>
#include <functional>

namespace tvq {

class LastingBytes {
public:
    using Sender = std::function<void(const char* data, std::size_t size)>;

    // While alive, `sender` takes this thread's lasting bytes, behind what the reply wrote so far.
    class Direct {
    public:
        explicit Direct(Sender sender) : own_(std::move(sender)), previous_(sender_)
        {
            sender_ = own_ ? &own_ : nullptr;
        }
        ~Direct() { sender_ = previous_; }
        Direct(const Direct&) = delete;
        Direct& operator=(const Direct&) = delete;

    private:
        Sender own_;
        Sender* previous_;
    };

    // Whether a sender takes lasting bytes on this thread now.
    static bool direct() { return sender_ != nullptr; }
    // Hands them to the sender; what it throws (a broken connection) passes on.
    static void send(const void* data, std::size_t size) { (*sender_)(static_cast<const char*>(data), size); }

    // While alive, these bytes count as lasting on this thread (the sender's own use).
    LastingBytes(const void* data, std::size_t size) : previous_(current_) { current_ = {data, size}; }
    ~LastingBytes() { current_ = previous_; }
    LastingBytes(const LastingBytes&) = delete;
    LastingBytes& operator=(const LastingBytes&) = delete;

    // Whether these bytes lie inside those marked lasting on this thread now.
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
    static inline thread_local Range current_{nullptr, 0}; // none marked
    static inline thread_local Sender* sender_ = nullptr;
    Range previous_;
};

} // namespace tvq
