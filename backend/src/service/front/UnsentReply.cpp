#include "service/front/UnsentReply.h"

#include "core/LastingBytes.h"

#include <sys/socket.h>

#include <cerrno>

namespace tvq {

namespace {

// Copied pieces smaller than this join the copy before them: a reply written in many small
// writes (chunks of a listing) holds a few pieces, not one per write.
constexpr std::size_t kJoinBelow = 64 * 1024;

} // namespace

bool UnsentReply::hold(const char* data, std::size_t size, SharePool* budget, const SharePool::Holder& holder)
{
    if (size == 0)
        return true;
    if (LastingBytes::cover(data, size)) {
        // A reference, keeping the shared text it lies in (if any) until it went out.
        pieces_.push_back(Piece{{}, LastingBytes::owner(), data, size, 0});
        bytes_ += size;
        return true;
    }
    if (!budget)
        return false;
    std::string refusal;
    if (claim_) {
        if (!claim_.grow(size, refusal))
            return false;
    } else if (!(claim_ = budget->take(holder, size, refusal))) {
        return false;
    }
    if (!pieces_.empty() && !pieces_.back().copy.empty() && pieces_.back().offset == 0 &&
        pieces_.back().size < kJoinBelow) {
        Piece& last = pieces_.back();
        last.copy.append(data, size);
        last.data = last.copy.data();
        last.size = last.copy.size();
    } else {
        // Pointed at only once in place: a short copy lives inside its string, and moving the
        // string would leave the pointer on the piece it was moved from.
        Piece& piece = pieces_.emplace_back();
        piece.copy.assign(data, size);
        piece.data = piece.copy.data();
        piece.size = size;
    }
    bytes_ += size;
    return true;
}

UnsentReply::Sent UnsentReply::sendSome(int fd, std::size_t& sent)
{
    sent = 0;
    while (!pieces_.empty()) {
        Piece& piece = pieces_.front();
        const ssize_t n = ::send(fd, piece.data + piece.offset, piece.size - piece.offset, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            piece.offset += std::size_t(n);
            sent += std::size_t(n);
            bytes_ -= std::size_t(n);
            if (piece.offset == piece.size)
                pieces_.pop_front();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Sent::Waiting;
        return Sent::Failed;
    }
    // All went: the copies' budget goes back (held until now, however much of it was sent).
    claim_.release();
    return Sent::All;
}

void UnsentReply::clear()
{
    pieces_.clear();
    bytes_ = 0;
    claim_.release();
}

} // namespace tvq
