#include "service/front/HttpFrontFraming.h"

#include "service/front/RequestChecks.h"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/rfc7230.hpp>

#include <Poco/Net/HTTPResponse.h>
#include <Poco/String.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace tvq {

namespace http = boost::beast::http;
using boost::beast::error_code;
using BeastView = boost::beast::string_view;

namespace {

std::string_view view(BeastView text)
{
    return {text.data(), text.size()};
}

bool plainDecimal(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

class RequestFraming::Parser : public http::basic_parser<true> {
public:
    explicit Parser(RequestFraming& owner) : owner_(owner) {}

private:
    void on_request_impl(http::verb, BeastView method, BeastView target, int version, error_code& ec) override
    {
        if (!implementedMethod(view(method))) { // answered at the request line: nothing after it matters
            owner_.refuse(501, "the request's method is not one this service answers (GET, HEAD, POST, PUT, PATCH, "
                               "DELETE, OPTIONS; methods are case-sensitive)");
            ec = http::error::bad_method;
            return;
        }
        owner_.head_.setMethod(std::string(view(method)));
        owner_.head_.setURI(std::string(view(target)));
        owner_.head_.setVersion(version >= 11 ? Poco::Net::HTTPMessage::HTTP_1_1 : Poco::Net::HTTPMessage::HTTP_1_0);
    }
    void on_response_impl(int, BeastView, int, error_code& ec) override { ec = http::error::bad_method; }
    void on_field_impl(http::field, BeastView name, BeastView value, error_code& ec) override
    {
        if (owner_.state_ != State::Head) {
            // A trailer field: read by the rules of any field, counted with the head, and dropped.
            owner_.trailerBytes_ += name.size() + value.size() + 4;
            if (owner_.headBytes_ + owner_.trailerBytes_ > owner_.maxHead_) {
                owner_.refuse(431, "the request head and its trailer fields are larger than " +
                                       std::to_string(owner_.maxHead_) + " bytes");
                ec = http::error::bad_field;
            }
            return;
        }
        if (!owner_.checkField(view(name), view(value)))
            ec = http::error::bad_field;
    }
    void on_header_impl(error_code&) override {}
    void on_body_init_impl(const boost::optional<std::uint64_t>&, error_code&) override {}
    std::size_t on_body_impl(BeastView body, error_code& ec) override { return take(body, ec); }
    void on_chunk_header_impl(std::uint64_t, BeastView, error_code&) override {}
    std::size_t on_chunk_body_impl(std::uint64_t, BeastView body, error_code& ec) override { return take(body, ec); }
    void on_finish_impl(error_code&) override {}

    std::size_t take(BeastView body, error_code& ec)
    {
        owner_.carried_ += body.size();
        if (owner_.sink_ && !(*owner_.sink_)(view(body))) {
            owner_.sinkFailed_ = true;
            ec = http::error::bad_value;
        }
        return body.size();
    }

    RequestFraming& owner_;
};

RequestFraming::RequestFraming(std::size_t maxHead, std::size_t maxFields)
    : maxHead_(maxHead), parser_(std::make_unique<Parser>(*this)), maxFields_(maxFields)
{
    parser_->header_limit(std::uint32_t(std::min<std::size_t>(maxHead, UINT32_MAX)));
    // Bounds are the reader's, per caller in bytes carried. (No limit, boost::none, would refuse
    // every declared length in this version of the parser.)
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    parser_->eager(false);            // stop after the head
    head_.setVersion(Poco::Net::HTTPMessage::HTTP_1_1);
}

RequestFraming::~RequestFraming() = default;

void RequestFraming::refuse(int status, std::string reason)
{
    if (refusalStatus_ == 0) {
        refusalStatus_ = status;
        refusal_ = std::move(reason);
    }
    state_ = State::Refused;
}

bool RequestFraming::checkField(std::string_view name, std::string_view value)
{
    if (Poco::icompare(std::string(name), "Content-Length") == 0) {
        if (sawLength_)
            refuse(400, "the request has more than one Content-Length");
        else if (sawCoding_)
            refuse(400, "the request has both Content-Length and Transfer-Encoding");
        else if (!plainDecimal(value))
            refuse(400, "the request's Content-Length is not a plain decimal number");
        sawLength_ = true;
        return refusalStatus_ == 0;
    }
    if (Poco::icompare(std::string(name), "Transfer-Encoding") == 0) {
        if (sawCoding_)
            refuse(400, "the request has more than one Transfer-Encoding");
        else if (sawLength_)
            refuse(400, "the request has both Content-Length and Transfer-Encoding");
        sawCoding_ = true;
        if (refusalStatus_ != 0)
            return false;
        const http::opt_token_list codings{BeastView(value.data(), value.size())};
        if (!http::validate_list(codings) || codings.begin() == codings.end()) {
            refuse(400, "the request's Transfer-Encoding is malformed");
            return false;
        }
        std::vector<std::string> names;
        for (const auto& coding : codings)
            names.emplace_back(coding.data(), coding.size());
        if (Poco::icompare(names.back(), "chunked") != 0) {
            refuse(400, "the request's last transfer coding is not chunked");
            return false;
        }
        names.pop_back();
        for (const auto& coding : names) {
            if (Poco::icompare(coding, "chunked") == 0)
                refuse(400, "the request's body is chunked more than once");
            else
                refuse(501, "the transfer coding " + coding + " is not supported");
            return false;
        }
        chunked_ = true;
        return true;
    }
    if (fields_.size() >= maxFields_) { // counted as the lines came already; kept as a bound of its own
        refuse(431, "the request head has more than " + std::to_string(maxFields_) + " fields");
        return false;
    }
    // Kept in order, not yet in the library's request: its list looks through every field before
    // it on each one added, a cost that grows with the square of their number.
    fields_.emplace_back(name, value);
    return true;
}

bool RequestFraming::countLines()
{
    for (; scanned_ < pending_.size() && !headEndSeen_; ++scanned_) {
        const char c = pending_[scanned_];
        if (c == '\n') {
            headEndSeen_ = !lineStarted_; // the parser refuses the bare and lone line ends it stops at
            lines_ += lineStarted_ ? 1 : 0;
            lineStarted_ = false;
        } else if (c != '\r') {
            lineStarted_ = true;
        }
    }
    if (lines_ > maxFields_ + 1) { // the request line and the fields
        refuse(431, "the request head has more than " + std::to_string(maxFields_) + " fields");
        return false;
    }
    return true;
}

bool RequestFraming::finishHead()
{
    std::size_t hosts = 0;
    std::string connection; // every Connection field's tokens, as one list
    for (const auto& [name, value] : fields_) {
        if (Poco::icompare(name, "Host") == 0)
            ++hosts;
        else if (Poco::icompare(name, "Connection") == 0 && !value.empty())
            connection += (connection.empty() ? "" : ", ") + value;
    }
    if (hosts > 1) {
        refuse(400, "the request has more than one Host");
        return false;
    }
    if (hosts == 0 && head_.getVersion() == Poco::Net::HTTPMessage::HTTP_1_1) {
        refuse(400, "the HTTP/1.1 request has no Host");
        return false;
    }
    for (const auto& [name, value] : fields_) {
        if (Poco::icompare(name, "Host") == 0 && !validHostField(value)) {
            refuse(400, "the request's Host is not a host name or address with an optional port");
            return false;
        }
    }
    // Connection is a token list: "close" among them wins, whatever the version, and HTTP/1.0
    // stays open only on "keep-alive" (the parser alone lets HTTP/1.0 "keep-alive, close" stay
    // open). The worker's library looks at the first field's whole value (and closes an HTTP/1.0
    // request without one), so it gets one field that says the same: "close", or the tokens of
    // all of them. The head it reads has no more fields than the client sent.
    bool keepAlive = parser_->keep_alive();
    for (const auto& token : http::opt_token_list{BeastView(connection.data(), connection.size())})
        keepAlive = keepAlive && !boost::beast::iequals(token, "close");
    bool connectionAdded = false;
    for (auto& [name, value] : fields_) {
        if (Poco::icompare(name, "Connection") != 0) {
            head_.add(std::move(name), std::move(value));
        } else if (!connectionAdded) {
            head_.add(std::move(name), keepAlive ? connection : std::string("close"));
            connectionAdded = true;
        }
    }
    std::vector<std::pair<std::string, std::string>>().swap(fields_);
    return true;
}

std::size_t RequestFraming::feed(const char* bytes, std::size_t size, const BodySink& sink)
{
    if (state_ == State::Head)
        return feedHead(bytes, size);
    if (state_ == State::Body)
        return feedBody(bytes, size, sink);
    return 0;
}

std::size_t RequestFraming::feedHead(const char* bytes, std::size_t size)
{
    // Every byte before the head's end counts against its bound, the empty lines before it too.
    const std::size_t take = std::min<std::uint64_t>(size, maxHead_ - std::min<std::uint64_t>(maxHead_, received_));
    pending_.append(bytes, take);
    received_ += take;
    if (headUsed_ == 0) {
        // Empty lines before the request line are skipped (a client's CRLF after its last body).
        std::size_t skip = 0;
        while (pending_.size() >= skip + 2 && pending_.compare(skip, 2, "\r\n") == 0)
            skip += 2;
        pending_.erase(0, skip);
        if (pending_.empty() || pending_ == "\r") {
            if (received_ >= maxHead_)
                refuse(431, "the request head is larger than " + std::to_string(maxHead_) + " bytes");
            return take;
        }
    }
    if (!countLines())
        return take;
    error_code ec;
    headUsed_ += parser_->put(boost::asio::buffer(pending_.data() + headUsed_, pending_.size() - headUsed_), ec);
    if (ec == http::error::need_more) {
        if (received_ >= maxHead_)
            refuse(431, "the request head is larger than " + std::to_string(maxHead_) + " bytes");
        return take;
    }
    if (ec || !parser_->is_header_done()) {
        if (ec == http::error::header_limit)
            refuse(431, "the request head is larger than " + std::to_string(maxHead_) + " bytes");
        else
            refuse(400, "the request is malformed: " + ec.message());
        return take;
    }
    const std::string_view head(pending_.data(), headUsed_);
    if (head.find("\r\n ") != std::string_view::npos || head.find("\r\n\t") != std::string_view::npos) {
        refuse(400, "the request head folds a field over lines");
        return take;
    }
    if (!finishHead())
        return take;
    length_ = chunked_ ? 0 : parser_->content_length().value_or(0);
    // What follows the head came with this call's bytes: the head ends within them.
    const std::size_t rest = pending_.size() - headUsed_;
    received_ -= rest;
    headBytes_ = received_;
    pending_.clear();
    headUsed_ = 0;
    state_ = parser_->is_done() ? State::Done : State::Body;
    parser_->eager(true);
    return take - std::min(take, rest);
}

std::size_t RequestFraming::feedBody(const char* bytes, std::size_t size, const BodySink& sink)
{
    sink_ = &sink;
    error_code ec;
    if (pending_.empty()) {
        const std::size_t used = parser_->put(boost::asio::buffer(bytes, size), ec);
        pending_.assign(bytes + used, size - used);
    } else {
        pending_.append(bytes, size);
        // A body's end is five bytes at least ("0\r\n\r\n"): a shorter line waits for them, as the
        // parser expects once it has seen the last chunk's line.
        if (pending_.size() < 5) {
            sink_ = nullptr;
            received_ += size;
            return size;
        }
        pending_.erase(0, parser_->put(boost::asio::buffer(pending_.data(), pending_.size()), ec));
    }
    sink_ = nullptr;
    if (ec == http::error::need_more)
        ec = {};
    // Past the end, the bytes are the next request's: they came with this call (the end needed them).
    const std::size_t rest = !ec && parser_->is_done() ? std::min(size, pending_.size()) : 0;
    if (rest > 0)
        pending_.clear();
    const std::size_t taken = size - rest;
    received_ += taken;
    framing_ = received_ - headBytes_ - std::min(carried_, received_ - headBytes_);
    if (sinkFailed_) {
        state_ = State::Refused;
        return taken;
    }
    if (ec || state_ == State::Refused) {
        refuse(400, "the request body is malformed: " + ec.message());
        return taken;
    }
    if (pending_.size() > maxHead_) {
        refuse(431, "a chunk line or the trailer fields of the request are larger than " + std::to_string(maxHead_) +
                        " bytes");
        return taken;
    }
    const std::uint64_t allowed = maxFraming_ + (framingShare_ > 0 ? carried_ / framingShare_ : 0);
    if (framing_ > allowed) {
        refuse(400, "the request's chunk framing (sizes, extensions, trailer fields) passes " + std::to_string(allowed) +
                        " bytes" + (framingShare_ > 0 ? " (" + std::to_string(maxFraming_) + " and 1/" +
                                                            std::to_string(framingShare_) + " of its data)"
                                                      : std::string()));
        return taken;
    }
    if (parser_->is_done()) {
        pending_.clear();
        state_ = State::Done;
    }
    return taken;
}

} // namespace tvq
