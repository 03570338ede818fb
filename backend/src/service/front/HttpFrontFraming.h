#pragma once
// Frames one HTTP/1.1 request as its bytes arrive, by the strict rules that keep two readers of a
// connection from disagreeing on where a request ends (request smuggling): Boost.Beast's parser,
// with CRLF line ends only, no obsolete line folding, one plain decimal Content-Length or one
// Transfer-Encoding ending in chunked (never both), hex chunk sizes; a method the service answers
// (501 at the request line for any other); exactly one Host in an HTTP/1.1 request, none or one
// before, its value a host and optional port; `Connection` read as a token list, "close" winning
// in any version. Trailer fields are read as header fields and dropped. The head is handed on as
// the HTTP library's request (the one parse the worker then reads, written again by the library);
// the body as the data it carries.
// A head costs in proportion to its bytes, once: bytes already looked at are not looked at again
// when more come, its lines are counted as they come (more fields than the bound: 431 at once),
// and its fields are kept in arrival order, handed to the library's request once the head is whole.

#include <Poco/Net/HTTPRequest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tvq {

class RequestFraming {
public:
    enum class State {
        Head,    // the head is not whole yet
        Body,    // the head is in (head()); the body follows
        Done,    // the request is whole
        Refused, // the bytes break the rules: refusalStatus() and refusal() say how
    };
    // Takes the data a body carries, piece by piece; false stops the reading (it could not be held).
    using BodySink = std::function<bool(std::string_view)>;

    // Fields of a head at most: the worker's HTTP library reads no more either.
    static constexpr std::size_t kMaxFields = 100;

    // maxHead: bytes of the head at most, and of its trailer fields at most; maxFields: its fields.
    explicit RequestFraming(std::size_t maxHead, std::size_t maxFields = kMaxFields);
    ~RequestFraming();
    RequestFraming(const RequestFraming&) = delete;
    RequestFraming& operator=(const RequestFraming&) = delete;

    // Takes the next bytes; returns how many belong to this request (the rest is the next one's).
    // Stops once the head is whole, so that the body's bounds can be set before it is read.
    std::size_t feed(const char* bytes, std::size_t size, const BodySink& sink);

    State state() const { return state_; }
    // The head as parsed, without its framing fields (Content-Length, Transfer-Encoding). From Body on.
    const Poco::Net::HTTPRequest& head() const { return head_; }
    bool chunked() const { return chunked_; }
    // The declared length (0 for none or chunked).
    std::uint64_t declaredLength() const { return length_; }
    // Data the body carried so far; bytes of its chunk framing and trailer fields so far.
    std::uint64_t carried() const { return carried_; }
    std::uint64_t framing() const { return framing_; }
    // Every byte taken for this request, buffered ones included.
    std::uint64_t received() const { return received_; }
    bool hasLength() const { return sawLength_; }
    // Chunk framing (chunk lines, extensions, trailer fields) past `bytes` and a `share` of the data
    // carried (1/share; 0: none) is refused.
    void limitFraming(std::uint64_t bytes, std::uint64_t share)
    {
        maxFraming_ = bytes;
        framingShare_ = share;
    }

    // 400 (or 501 for a method or transfer coding not supported; 431 for a head too large) and why.
    int refusalStatus() const { return refusalStatus_; }
    const std::string& refusal() const { return refusal_; }

private:
    class Parser;
    friend class Parser;

    void refuse(int status, std::string reason);
    // Rules the parser does not apply itself, checked on each field of the head.
    bool checkField(std::string_view name, std::string_view value);
    std::size_t feedHead(const char* bytes, std::size_t size);
    // Counts the head's lines in the bytes not looked at yet; false past the bound of fields.
    bool countLines();
    // Once the head is whole: the rules on its fields taken together, then the library's request.
    bool finishHead();
    std::size_t feedBody(const char* bytes, std::size_t size, const BodySink& sink);

    const std::size_t maxHead_;
    std::unique_ptr<Parser> parser_;
    State state_ = State::Head;
    std::string pending_;          // bytes the parser needs again with more (a head, a chunk line)
    std::size_t headUsed_ = 0;     // of pending_ while in the head: what the parser took already
    const std::size_t maxFields_;
    std::size_t scanned_ = 0;      // of pending_ while in the head: bytes whose lines are counted
    std::size_t lines_ = 0;        // the head's lines so far, its request line included
    bool lineStarted_ = false;     // the line being counted has a byte other than CR
    bool headEndSeen_ = false;     // the empty line that ends the head was counted
    std::vector<std::pair<std::string, std::string>> fields_; // in arrival order, framing fields left out
    Poco::Net::HTTPRequest head_;
    bool sawLength_ = false;
    bool sawCoding_ = false;
    bool chunked_ = false;
    std::uint64_t length_ = 0;
    std::uint64_t carried_ = 0;
    std::uint64_t framing_ = 0;
    std::uint64_t received_ = 0;
    std::uint64_t trailerBytes_ = 0;
    std::uint64_t headBytes_ = 0;   // of received_: the head's, empty lines before it included
    std::uint64_t maxFraming_ = UINT64_MAX;
    std::uint64_t framingShare_ = 0;
    const BodySink* sink_ = nullptr; // while the body is fed
    bool sinkFailed_ = false;
    int refusalStatus_ = 0;
    std::string refusal_;
};

} // namespace tvq
