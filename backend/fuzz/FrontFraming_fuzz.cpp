// The front frames a request once and the worker reads what the front hands on: arbitrary bytes,
// split where the input says, must give one outcome however they are split, and a request the
// front takes whole must be, for the worker's HTTP library, exactly that request: the same method,
// target, version and fields, a body of the length the front read, and nothing after it.
#include "service/front/HttpFrontIncoming.h"

#include <Poco/MemoryStream.h>
#include <Poco/Net/HTTPRequest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kMaxHead = 4096;
constexpr std::uint64_t kMaxBody = 8192;

struct Outcome {
    int event = -1;
    std::size_t used = 0;
    std::string delivered;
    Poco::Net::HTTPRequest head;
};

Outcome run(const std::string& bytes, std::size_t step)
{
    tvq::IncomingRequest in(kMaxHead, 512, "");
    Outcome out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t piece = std::min(step, bytes.size() - at);
        std::size_t used = 0;
        while (used < piece) {
            tvq::IncomingRequest::Event event;
            used += in.feed(bytes.data() + at + used, piece - used, event);
            if (event == tvq::IncomingRequest::Event::HeadWhole) {
                out.head = *in.head();
                event = in.startBody(kMaxBody, 1024, 16);
            }
            if (event != tvq::IncomingRequest::Event::More) {
                out.event = int(event);
                out.used = at + used;
                // Within its bounds: the head's (and pending lines'), the body's and its framing's,
                // and one piece past where a bound was seen.
                if (in.received() > 2 * kMaxHead + kMaxBody + 1024 + kMaxBody / 16 + step)
                    std::abort();
                if (event == tvq::IncomingRequest::Event::Whole) {
                    tvq::RequestBytes taken = in.takeBytes();
                    char buf[4096];
                    for (std::size_t n; (n = taken.read(buf, sizeof buf)) > 0;)
                        out.delivered.append(buf, n);
                }
                return out;
            }
        }
        at += piece;
    }
    out.used = at;
    return out;
}

// The worker's reading of what the front handed on.
void workerReads(const Outcome& front)
{
    Poco::MemoryInputStream in(front.delivered.data(), front.delivered.size());
    Poco::Net::HTTPRequest request;
    try {
        request.read(in);
    } catch (const Poco::Exception&) {
        return; // past the library's own bounds: the worker answers 400 and closes
    }
    if (request.getMethod() != front.head.getMethod() || request.getURI() != front.head.getURI() ||
        request.getVersion() != front.head.getVersion() || request.getChunkedTransferEncoding())
        std::abort();
    for (const auto& [name, value] : front.head)
        if (!request.has(name))
            std::abort();
    // The head ends where the worker stops reading it; the body is the rest, and exactly as long
    // as its declared length.
    const std::size_t headEnd = std::size_t(in.tellg());
    const std::size_t body = front.delivered.size() - headEnd;
    if (request.hasContentLength() ? std::uint64_t(request.getContentLength64()) != body : body != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t step = 1 + data[0] % 64;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const Outcome whole = run(bytes, bytes.size() + 1);
    const Outcome pieces = run(bytes, step);
    // A malformed head may be refused at once when whole and wait for its end in pieces (the
    // parser looks again once the head's end came): either way nothing of it runs. Any other
    // outcome is the same however the bytes came.
    const int refused = int(tvq::IncomingRequest::Event::Refused);
    const bool refusedOrWaiting = (whole.event == refused && pieces.event == -1) ||
                                  (whole.event == -1 && pieces.event == refused);
    if (whole.event != pieces.event && !refusedOrWaiting)
        std::abort();
    if (whole.event == int(tvq::IncomingRequest::Event::Whole)) {
        if (whole.used != pieces.used || whole.delivered != pieces.delivered)
            std::abort();
        workerReads(whole);
    }
    return 0;
}
