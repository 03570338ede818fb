#pragma once
#include <cstddef>
#include <deque>
#include <streambuf>
#include <string>

namespace tvq {

// A stream buffer that keeps what is written in pieces of 1 MiB, so a long text grows
// without ever being copied into a larger block, and is handed on (and freed) a piece at
// a time. Write through a std::ostream on it.
class ChunkedText : public std::streambuf {
public:
    static constexpr std::size_t kPieceBytes = 1u << 20;

    std::size_t size() const { return size_; }
    // The pieces in order; the buffer starts again empty.
    std::deque<std::string> takePieces();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    std::deque<std::string> pieces_;
    std::size_t size_ = 0;
};

} // namespace tvq
