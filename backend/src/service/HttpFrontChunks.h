#pragma once
// Follows the framing of a chunked request body as it arrives, without waiting for it: where the
// body ends and how many bytes it carries (its framing not counted). The front reads a body whole
// before a worker takes it; the HTTP library's own chunk reader then decodes it from what was
// read. The rules are the library's reader's, so both agree on where the body ends: white space
// before a size, up to eight hex digits, the rest of the size line ignored, and after the last
// (empty) chunk one more line.

#include <cstddef>
#include <cstdint>

namespace tvq {

class ChunkedBodyScan {
public:
    enum class State { More, Done, Malformed };

    // Looks at the next bytes of the body; returns how many of them belong to it (all of them,
    // unless it ended or turned out malformed within them).
    std::size_t feed(const char* bytes, std::size_t size);

    State state() const { return state_; }
    // Bytes the chunks carried so far.
    std::uint64_t carried() const { return carried_; }

private:
    enum class Step { Space, Size, SizeLine, Data, LastLine };

    State state_ = State::More;
    Step step_ = Step::Space;
    std::uint64_t size_ = 0; // of the chunk being read
    int digits_ = 0;
    std::uint64_t carried_ = 0;
};

} // namespace tvq
