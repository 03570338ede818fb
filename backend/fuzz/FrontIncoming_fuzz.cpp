// Arbitrary bytes as a request arriving at the front, in pieces whose sizes the input picks: the
// front's reading of head and body must never crash, never hold more than its bounds, and find
// the same end of the request however the bytes are split.
#include "service/HttpFrontIncoming.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kMaxHead = 4096;
constexpr std::uint64_t kMaxBody = 8192;

// How many bytes belong to the request and how it ended, fed in pieces of `step` bytes.
std::pair<std::size_t, int> run(const std::string& bytes, std::size_t step)
{
    tvq::IncomingRequest in(kMaxHead, 512, "");
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t piece = std::min(step, bytes.size() - at);
        std::size_t used = 0;
        while (used < piece) {
            tvq::IncomingRequest::Event event;
            used += in.feed(bytes.data() + at + used, piece - used, event);
            if (event == tvq::IncomingRequest::Event::HeadWhole)
                event = in.startBody(kMaxBody);
            if (event != tvq::IncomingRequest::Event::More) {
                if (in.received() > kMaxHead + kMaxBody * 2 + bytes.size())
                    std::abort();
                return {at + used, int(event)};
            }
            if (used == 0)
                break;
        }
        at += piece;
    }
    return {at, -1};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t step = 1 + data[0] % 64;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto whole = run(bytes, bytes.size() + 1);
    const auto pieces = run(bytes, step);
    // A declared length past the bound ends at once, whatever came with the head: compare ends only.
    if (whole.second != pieces.second)
        std::abort();
    if (whole.second == int(tvq::IncomingRequest::Event::Whole) && whole.first != pieces.first)
        std::abort();
    return 0;
}
