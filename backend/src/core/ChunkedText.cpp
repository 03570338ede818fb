/*
 * Both write paths end in xsputn, which fills the last piece before it opens another. No put area
 * is set up here, so single characters come in through overflow.
 */
#include "core/ChunkedText.h"

#include <algorithm>

namespace tvq {

std::streamsize ChunkedText::xsputn(const char* s, std::streamsize n) {
    std::size_t left = static_cast<std::size_t>(n);
    while (left > 0) {
        if (pieces_.empty() || pieces_.back().size() == kPieceBytes) {
            pieces_.emplace_back();
            pieces_.back().reserve(kPieceBytes);
        }
        std::string& piece = pieces_.back();
        // With 10 bytes free in the last piece and 25 to write, this round takes 10 and the next
        // opens a piece for the other 15.
        const std::size_t take = std::min(left, kPieceBytes - piece.size());
        piece.append(s, take);
        s += take;
        left -= take;
        size_ += take;
    }
    return n;
}

ChunkedText::int_type ChunkedText::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
}

std::deque<std::string> ChunkedText::takePieces() {
    std::deque<std::string> out;
    out.swap(pieces_);
    size_ = 0;
    return out;
}

} // namespace tvq
