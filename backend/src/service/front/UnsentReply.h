#pragma once
// The part of a reply the client's socket had no room for yet. It waits here, so that the worker
// that made the reply is free at once, and goes out as the client takes it, sent by whoever
// holds the connection then (the front's loop). Bytes that last as long as the process
// (LastingBytes: compiled-in files) or as a shared immutable text (a built export, counted in its
// own budget once however many read it) are held by reference; others are copied, each copy
// within the client's share of the front's reply budget. One connection's; one thread at a time.

#include "core/LastingBytes.h"
#include "core/SharePool.h"

#include <cstddef>
#include <deque>
#include <string>

namespace tvq {

class UnsentReply {
public:
    enum class Sent { All, Waiting, Failed };

    // Holds `size` bytes behind those held already. False, nothing held, when they must be copied
    // and `budget` (none: nothing is copied) refuses them to `holder`.
    bool hold(const char* data, std::size_t size, SharePool* budget, const SharePool::Holder& holder);
    // Sends what the socket takes now, never waiting; `sent`: how many bytes went. Failed: the
    // connection is broken (what is held stays held until clear).
    Sent sendSome(int fd, std::size_t& sent);
    bool empty() const { return pieces_.empty(); }
    std::size_t bytes() const { return bytes_; }
    // Bytes held as copies, against the budget.
    std::size_t copied() const { return claim_.held(); }
    // Drops what is held and gives its budget back.
    void clear();

private:
    struct Piece {
        std::string copy;            // the bytes when copied
        LastingBytes::Owner owner;   // what keeps them, when they lie in a shared text
        const char* data = nullptr;  // where they are (inside copy, or lasting bytes)
        std::size_t size = 0;
        std::size_t offset = 0;      // sent of this piece
    };

    std::deque<Piece> pieces_;
    std::size_t bytes_ = 0;
    SharePool::Claim claim_;
};

} // namespace tvq
