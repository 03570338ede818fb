/*
 * Parses chunked framing one step at a time, keeping the step, the open chunk's size and the
 * totals in members, so a body may be split between feed calls at any byte. hexValue classifies
 * the digits of a size, and feed stops at the first byte past the body's end or at a malformed
 * one.
 */
#include "service/HttpFrontChunks.h"

#include <Poco/Ascii.h>

#include <algorithm>

namespace tvq {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::size_t ChunkedBodyScan::feed(const char* bytes, std::size_t size)
{
    std::size_t at = 0;
    while (at < size && state_ == State::More) {
        const char c = bytes[at];
        switch (step_) {
        case Step::Space:
            if (Poco::Ascii::isSpace(c)) {
                ++at;
            } else if (hexValue(c) >= 0) {
                // The digit is not consumed here: Size reads the same byte again as its first.
                step_ = Step::Size;
                size_ = 0;
                digits_ = 0;
            } else {
                state_ = State::Malformed;
            }
            break;
        case Step::Size:
            // For "1A" the size becomes 1, then 1 * 16 + 10 = 26. A ninth digit falls through to
            // Malformed.
            if (hexValue(c) >= 0 && digits_ < 8) {
                size_ = size_ * 16 + std::uint64_t(hexValue(c));
                ++digits_;
                ++at;
            } else if (Poco::Ascii::isSpace(c) || c == ';') {
                // Left unconsumed, because this byte may be the newline SizeLine waits for.
                step_ = Step::SizeLine;
            } else {
                state_ = State::Malformed;
            }
            break;
        case Step::SizeLine:
            ++at;
            if (c == '\n')
                step_ = size_ > 0 ? Step::Data : Step::LastLine;
            break;
        case Step::Data: {
            const std::size_t take = std::size_t(std::min<std::uint64_t>(size_, size - at));
            at += take;
            size_ -= take;
            carried_ += take;
            // The line end after the data is skipped as white space before the next size.
            if (size_ == 0)
                step_ = Step::Space;
            break;
        }
        case Step::LastLine:
            ++at;
            if (c == '\n')
                state_ = State::Done;
            break;
        }
    }
    return at;
}

} // namespace tvq
