#pragma once
// Bytes that stay where they are for the life of the process (files compiled into it), or for as
// long as a reference to their owner is held (an immutable text many readers share: a built
// export). A reply made of them need not be copied for each reader: while the HTTP front serves
// a request on a thread it offers a sender here (Direct), and a handler that writes lasting bytes
// hands them to it (send). Their part that the client's socket has no room for then waits as a
// reference to where they are, keeping their owner (see UnsentReply), so a crowd of slow readers
// of one large text costs no copy each: the owner's own budget counts it once. Without a sender
// (a HEAD request, a front of another kind) the handler writes as usual.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace tvq {

class LastingBytes {
public:
    // What keeps shared bytes where they are; none for bytes of the process's own.
    using Owner = std::shared_ptr<const void>;
    using Sender = std::function<void(const char* data, std::size_t size, const Owner& owner)>;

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
    // Hands them to the sender; what it throws (a broken connection) passes on. With an owner,
    // the bytes last while it is referenced: whatever waits of them keeps a reference.
    static void send(const void* data, std::size_t size, const Owner& owner = {})
    {
        (*sender_)(static_cast<const char*>(data), size, owner);
    }

    // While alive, these bytes count as lasting on this thread (the sender's own use), kept by
    // `owner` when given.
    LastingBytes(const void* data, std::size_t size, Owner owner = {})
        : previous_(current_), previousOwner_(std::exchange(owner_, std::move(owner)))
    {
        current_ = {data, size};
    }
    ~LastingBytes()
    {
        current_ = previous_;
        owner_ = std::move(previousOwner_);
    }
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
    // What keeps the bytes marked lasting on this thread now (none: the process's own).
    static const Owner& owner() { return owner_; }

private:
    struct Range {
        const void* data;
        std::size_t size;
    };
    static inline thread_local Range current_{nullptr, 0}; // none marked
    static inline thread_local Sender* sender_ = nullptr;
    static inline thread_local Owner owner_;
    Range previous_;
    Owner previousOwner_;
};

} // namespace tvq
