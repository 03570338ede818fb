/*
 * Sends and receives WebSocket frames over a stream socket, blocking or not. Incoming bytes pass
 * through a read-ahead buffer: readHeader decodes a header there, skipHeader takes it off, and
 * readPayload drains the buffer before the socket. header_, missing_ and payload_ hold a frame in
 * progress, so a later call can go on after a timeout or a partial read. Outgoing frames are
 * encoded whole and, if the socket takes only a part, the rest stays in sendBuffer_ until the
 * caller repeats the send.
 */
#include "poco-ws-fix/WsFrameSocket.h"

#include <Poco/Bugcheck.h>
#include <Poco/Exception.h>
#include <Poco/Format.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/WebSocket.h>

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tvq {

namespace {

// Two fixed bytes, up to 8 for the extended length and 4 for the masking key.
constexpr int kMaxHeader = 14;
// Bounds how many empty frames one blocking receive passes over, so a peer sending nothing else
// cannot hold the call for ever.
constexpr int kMaxEmptySkips = 64;

#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL; // a vanished peer must not raise SIGPIPE
#else
constexpr int kSendFlags = 0;
#endif

[[noreturn]] void throwInsufficient(int payloadLength)
{
    throw Poco::Net::WebSocketException(Poco::format("Insufficient buffer for payload size %d", payloadLength),
                                        Poco::Net::WebSocket::WS_ERR_PAYLOAD_TOO_BIG);
}

[[noreturn]] void throwIncomplete()
{
    throw Poco::Net::WebSocketException("Incomplete frame received", Poco::Net::WebSocket::WS_ERR_INCOMPLETE_FRAME);
}

// POCO throws "Operation would block" for a non-blocking send that the socket cannot
// take at all; the frame layer reports that as -1 with the frame kept pending.
int sendSome(Poco::Net::StreamSocket& socket, const char* data, int length)
{
    try {
        return socket.sendBytes(data, length, kSendFlags);
    } catch (const Poco::IOException& e) {
        // On a blocking socket the same codes are not a "try later" result, so they go on to the
        // caller as an exception.
        if (!socket.getBlocking() && (e.code() == EAGAIN || e.code() == EWOULDBLOCK))
            return -1;
        throw;
    }
}

} // namespace

// The read-ahead bytes are copied and are consumed before anything from the socket, so they must
// be the ones that came first on the connection.
WsFrameSocket::WsFrameSocket(const Poco::Net::StreamSocket& socket, const char* readAhead,
                             std::size_t readAheadLength, bool maskPayload)
    : socket_(socket), readAhead_(readAhead, readAhead + readAheadLength), mask_(maskPayload)
{
    random_.seed(); // masking keys must not be predictable
}

WsFrameSocket::~WsFrameSocket() = default;

void WsFrameSocket::setMaxPayloadSize(int maxPayloadSize)
{
    poco_assert(maxPayloadSize > 0);
    maxPayload_ = maxPayloadSize;
}

// Counts raw bytes, headers included, so a positive result does not promise a whole frame or any
// payload.
int WsFrameSocket::available()
{
    return unconsumed() + socket_.available();
}

// Remembers the caller's timeout, because receiveSome may shorten the one on the socket and has to
// put this one back.
void WsFrameSocket::setReceiveTimeout(const Poco::Timespan& timeout)
{
    socket_.setReceiveTimeout(timeout);
    receiveTimeout_ = timeout;
    timeoutKnown_ = true;
    shortened_ = false;
}

// Saves the socket's own timeout before a deadline can shorten it. Without that, a shortened value
// could later be taken for the normal one.
void WsFrameSocket::setReceiveDeadline(std::chrono::steady_clock::time_point end)
{
    if (!timeoutKnown_) {
        receiveTimeout_ = socket_.getReceiveTimeout();
        timeoutKnown_ = true;
    }
    hasDeadline_ = true;
    deadline_ = end;
}

// Leaves the socket's timeout alone; the next receiveSome sees shortened_ and restores it.
void WsFrameSocket::clearReceiveDeadline()
{
    hasDeadline_ = false;
}

// Reads once, waiting no longer than both the receive timeout and the deadline allow. With a
// timeout of 10 s and 3 s left, the socket waits 3 s. The remaining time is worked out anew on
// each call, so many small reads cannot stretch the deadline.
int WsFrameSocket::receiveSome(char* out, int n)
{
    if (hasDeadline_ && socket_.getBlocking()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline_ - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            throw Poco::TimeoutException("no whole message before its deadline");
        // At least 1 ms: a time-out of 0 would mean "wait for ever".
        const Poco::Timespan rest(std::max<Poco::Timespan::TimeDiff>(left.count(), 1000));
        // A timeout of 0 or less sets no limit, so the deadline's remainder applies whatever its
        // size.
        if (receiveTimeout_.totalMicroseconds() <= 0 || rest < receiveTimeout_) {
            socket_.setReceiveTimeout(rest);
            shortened_ = true;
        } else if (shortened_) {
            socket_.setReceiveTimeout(receiveTimeout_);
            shortened_ = false;
        }
    } else if (shortened_) {
        socket_.setReceiveTimeout(receiveTimeout_);
        shortened_ = false;
    }
    return socket_.receiveBytes(out, n);
}

void WsFrameSocket::close()
{
    socket_.close();
}

void WsFrameSocket::appendReadAhead(const char* data, int n)
{
    // Drops the consumed bytes first, so the buffer does not keep growing and the unread bytes
    // start at index 0.
    if (readPos_ > 0) {
        readAhead_.erase(readAhead_.begin(), readAhead_.begin() + std::ptrdiff_t(readPos_));
        readPos_ = 0;
    }
    readAhead_.insert(readAhead_.end(), data, data + n);
}

// Decodes the next frame header into header_ without consuming it: its bytes are kept in
// the read-ahead buffer until skipHeader(). Returns the payload length, 0 when the peer
// closed (or the frame is empty: see header_.headerLength), -1 when incomplete.
int WsFrameSocket::readHeader()
{
    header_ = WsFrameHeader{};
    missing_ = 0;
    uint8_t bytes[kMaxHeader];
    int have = 0;
    // Stays 1 when the buffer alone holds the header, so callers do not take such a pass for a
    // closed peer, which is 0.
    lastHeaderRead_ = 1;
    const int buffered = unconsumed();
    if (buffered >= 1) {
        // The second byte gives the exact header length. With one byte buffered that is unknown,
        // so the maximum is asked for; bytes beyond the header stay buffered as payload.
        const int needed = buffered >= 2 ? WsFrameHeader::neededLength(uint8_t(readAhead_[readPos_ + 1])) : kMaxHeader;
        const int take = std::min(buffered, needed);
        std::memcpy(bytes, readAhead_.data() + readPos_, std::size_t(take));
        have = take;
        if (take < needed) {
            char more[kMaxHeader];
            const int n = receiveSome(more, needed - take);
            lastHeaderRead_ = n;
            if (n > 0) {
                appendReadAhead(more, n);
                std::memcpy(bytes + have, more, std::size_t(n));
                have += n;
            }
        }
    } else {
        char first[kMaxHeader];
        // May also bring in payload or the start of a following frame. These bytes remain in
        // readAhead_ for readPayload or the next header.
        const int n = receiveSome(first, kMaxHeader);
        lastHeaderRead_ = n;
        if (n > 0) {
            readAhead_.assign(first, first + n);
            readPos_ = 0;
            std::memcpy(bytes, first, std::size_t(n));
            have = n;
        }
    }
    if (have == 0 && lastHeaderRead_ == 0)
        return 0;
    if (have < 2)
        return -1;
    // May throw for a length above the maximum. The header is still buffered then, so another call
    // meets the same frame.
    const int result = header_.decode(bytes, have, maxPayload_);
    // Marks the payload as outstanding before the header is skipped. A caller that refuses the
    // frame must set missing_ back to 0, or the next call would take header bytes for payload.
    if (result >= 0)
        missing_ = header_.payloadLength;
    return result;
}

// Relies on header_ from a complete decode; after an incomplete one headerLength is 0 and nothing
// moves.
void WsFrameSocket::skipHeader()
{
    readPos_ += std::size_t(header_.headerLength);
    if (readPos_ >= readAhead_.size()) {
        readAhead_.clear();
        readPos_ = 0;
    }
}

// Returns the bytes obtained, possibly fewer than n. With none obtained it passes on the socket's
// 0 or negative result, or its timeout exception.
int WsFrameSocket::readPayload(char* out, int n)
{
    int got = 0;
    const int fromBuffer = std::min(unconsumed(), n);
    if (fromBuffer > 0) {
        std::memcpy(out, readAhead_.data() + readPos_, std::size_t(fromBuffer));
        readPos_ += std::size_t(fromBuffer);
        got = fromBuffer;
        if (readPos_ >= readAhead_.size()) {
            readAhead_.clear();
            readPos_ = 0;
        }
    }
    while (got < n) {
        int r = 0;
        try {
            r = receiveSome(out + got, n - got);
        } catch (const Poco::TimeoutException&) {
            if (got == 0)
                throw;
            break; // what came is kept; the caller waits again for the rest
        }
        if (r <= 0) {
            // Bytes already copied are returned first; a closed or empty socket shows itself again
            // on the next call.
            if (got == 0)
                return r;
            break;
        }
        got += r;
    }
    return got;
}

// The rest of the frame in progress into payload_. A receive timeout with nothing read is passed
// on with the frame still in progress: the next call goes on with it, so a peer that pauses
// inside a frame for longer than the timeout loses nothing.
void WsFrameSocket::finishPayloadBlocking()
{
    while (missing_ > 0) {
        // With a payload of 10 and 4 missing, reading goes on at offset 6, where unmasking uses
        // key byte 6 % 4 = 2.
        const int offset = header_.payloadLength - missing_;
        const int r = readPayload(payload_.data() + offset, missing_);
        if (r <= 0) {
            missing_ = 0;
            received_ = 0;
            throwIncomplete();
        }
        unmask(payload_.data() + offset, r, offset);
        missing_ -= r;
        // Kept in step with missing_, since receiveNonBlocking uses it as the unmasking position
        // if the socket changes mode within a frame.
        received_ = missing_ > 0 ? header_.payloadLength - missing_ : 0;
    }
}

void WsFrameSocket::unmask(char* data, int n, int position) const
{
    if (!header_.masked)
        return;
    for (int i = 0; i < n; ++i)
        data[i] = char(uint8_t(data[i]) ^ header_.maskingKey[(position + i) % 4]);
}

int WsFrameSocket::receiveFrame(void* buffer, int length, int& flags)
{
    int n = 0;
    if (socket_.getBlocking()) {
        n = receiveBlocking(static_cast<char*>(buffer), length);
    } else {
        // The payload is gathered in payload_ across calls and reaches the caller's buffer only
        // once complete.
        n = receiveNonBlocking(static_cast<char*>(buffer), length, true);
        if (n > 0)
            std::memcpy(buffer, payload_.data(), std::size_t(n));
    }
    // After -1 the flags can already be those of the frame in progress, so the return value has to
    // be looked at first.
    flags = header_.flags;
    return n;
}

int WsFrameSocket::receiveFrame(Poco::Buffer<char>& buffer, int& flags)
{
    int n = 0;
    if (socket_.getBlocking()) {
        n = receiveBlockingAppend(buffer);
    } else {
        n = receiveNonBlocking(nullptr, 0, false);
        if (n > 0)
            buffer.append(payload_.data(), std::size_t(n));
    }
    flags = header_.flags;
    return n;
}

int WsFrameSocket::receiveBlocking(char* buffer, int length)
{
    if (missing_ > 0) { // a frame whose payload a timeout interrupted
        // The frame stays in progress, so a call with a larger buffer can still receive it.
        if (header_.payloadLength > length)
            throwInsufficient(header_.payloadLength);
        finishPayloadBlocking();
        std::memcpy(buffer, payload_.data(), std::size_t(header_.payloadLength));
        return header_.payloadLength;
    }
    int skips = 0;
    for (;;) {
        const int before = unconsumed();
        int n = readHeader();
        if (n < 0) {
            // The header is incomplete but bytes did arrive, so reading goes on. Without new bytes
            // the connection counts as closed and 0 is returned.
            if (unconsumed() > before)
                continue;
            n = 0;
        }
        if (n > 0) {
            if (n > length) {
                // The header is not skipped, so a retry with more room decodes it again.
                // WsFrameBuffer depends on this when it grows.
                missing_ = 0;
                throwInsufficient(n);
            }
            skipHeader();
            payload_.resize(std::size_t(n)); // missing_ is n: the frame is in progress
            finishPayloadBlocking();
            std::memcpy(buffer, payload_.data(), std::size_t(n));
            return n;
        }
        // headerLength tells an empty frame from a closed connection. An empty frame with flags 0
        // would look just like a close to the caller, so it is passed over; the 65th in one call
        // ends with 0.
        if (header_.headerLength > 0 && header_.flags == 0) {
            skipHeader();
            if (++skips > kMaxEmptySkips)
                return 0;
            continue;
        }
        // Other empty frames, such as a ping without data, return 0 with their flags set.
        if (header_.headerLength > 0)
            skipHeader();
        return 0;
    }
}

// Needs no length check, as the buffer grows and maxPayload_ is the limit. The payload is appended
// only when whole, so a timeout leaves the caller's buffer unchanged and the next call resumes the
// frame.
int WsFrameSocket::receiveBlockingAppend(Poco::Buffer<char>& buffer)
{
    if (missing_ == 0) {
        for (;;) {
            const int before = unconsumed();
            int n = readHeader();
            if (n < 0) {
                if (unconsumed() > before)
                    continue;
                n = 0;
            }
            if (n == 0) {
                if (header_.headerLength > 0)
                    skipHeader();
                return 0;
            }
            skipHeader();
            payload_.resize(std::size_t(n)); // missing_ is n: the frame is in progress
            break;
        }
    }
    finishPayloadBlocking();
    buffer.append(payload_.data(), std::size_t(header_.payloadLength));
    return header_.payloadLength;
}

// Non-blocking receive into payload_: the frame in progress survives -1 results.
int WsFrameSocket::receiveNonBlocking(char* /*buffer*/, int length, bool checkLength)
{
    if (missing_ == 0) {
        const int n = readHeader();
        if (n < 0 && lastHeaderRead_ == 0) {
            // The peer closed inside a header: without this, every later call would
            // report -1 again on a connection that never delivers more.
            readAhead_.clear();
            readPos_ = 0;
            throwIncomplete();
        }
        if (n <= 0) {
            // An empty frame is taken off here; for an incomplete header headerLength is 0 and its
            // bytes stay for the next call.
            if (header_.headerLength > 0)
                skipHeader();
            missing_ = 0;
            return n;
        }
        if (checkLength && n > length) {
            missing_ = 0; // nothing consumed: the next call reads this header again
            throwInsufficient(n);
        }
        skipHeader();
        payload_.resize(std::size_t(n));
        received_ = 0;
    } else if (checkLength && header_.payloadLength > length) {
        throwInsufficient(header_.payloadLength);
    }
    const int offset = header_.payloadLength - missing_;
    const int r = readPayload(payload_.data() + offset, missing_);
    if (r > 0) {
        unmask(payload_.data() + offset, r, received_);
        missing_ -= r;
        if (missing_ == 0) {
            received_ = 0;
            return header_.payloadLength;
        }
        // If 6 of 10 bytes came, missing_ is 4 and received_ is 6; the caller gets -1 and calls
        // again.
        received_ += r;
        return -1;
    }
    // Zero means the peer closed inside the payload. A negative result only means nothing has
    // arrived yet, and the frame is kept.
    if (r == 0) {
        missing_ = 0;
        received_ = 0;
        throwIncomplete();
    }
    return -1;
}

int WsFrameSocket::sendFrame(const void* data, int length, int flags)
{
    return encodeAndSend(data, length, flags & 0xFF);
}

int WsFrameSocket::sendBytes(const void* data, int length, int flags)
{
    // Flags of 0 select a binary frame here, whereas sendFrame sends them as they are.
    return encodeAndSend(data, length, flags == 0 ? FrameBinary : (flags & 0xFF));
}

// Returns length once the whole frame is handed to the socket, or -1 while part of it waits. After
// -1 the caller repeats the call with the same length until it succeeds.
int WsFrameSocket::encodeAndSend(const void* data, int length, int flagsByte)
{
    if (remaining_ > 0) {
        // The repeated call's data and flags are not used, since the encoded bytes are already in
        // sendBuffer_; only the length is compared.
        if (length != pendingLength_)
            throw Poco::InvalidArgumentException("Pending send buffer length mismatch");
        const int w = sendSome(socket_, sendBuffer_.data() + sent_, remaining_);
        if (w < 0)
            return -1;
        sent_ += w;
        remaining_ -= w;
        if (remaining_ > 0)
            return -1;
        pendingLength_ = 0;
        sent_ = 0;
        return length;
    }
    if (length < 0)
        throw Poco::InvalidArgumentException("negative frame length");

    sendBuffer_.resize(std::size_t(length) + kMaxHeader);
    const int total = int(encode(sendBuffer_.data(), data, length, flagsByte));

    const int w = sendSome(socket_, sendBuffer_.data(), total);
    if (w == total)
        return length;
    pendingLength_ = length;
    // If 40 bytes of a 102-byte frame went out, sent_ is 40 and remaining_ 62. A negative result
    // leaves the whole frame pending.
    sent_ = w < 0 ? 0 : w;
    remaining_ = total - sent_;
    return -1;
}

// Writes at most 10 bytes and returns their count; the masking key is added by encode. A length of
// 300 becomes the code 126 followed by the bytes 1 and 44.
std::size_t WsFrameSocket::encodeHeader(uint8_t* out, int length, int flagsByte) const
{
    std::size_t pos = 0;
    out[pos++] = uint8_t(flagsByte);
    const uint8_t maskBit = mask_ ? 0x80 : 0x00;
    if (length < 126) {
        out[pos++] = uint8_t(maskBit | length);
    } else if (length < 65536) {
        out[pos++] = uint8_t(maskBit | 126);
        out[pos++] = uint8_t(length >> 8);
        out[pos++] = uint8_t(length);
    } else {
        out[pos++] = uint8_t(maskBit | 127);
        const uint64_t len = uint64_t(length);
        for (int i = 7; i >= 0; --i)
            out[pos++] = uint8_t(len >> (8 * i));
    }
    return pos;
}

// The buffer must have room for length + kMaxHeader bytes. Returns the size actually used.
std::size_t WsFrameSocket::encode(char* buffer, const void* data, int length, int flagsByte)
{
    auto* out = reinterpret_cast<uint8_t*>(buffer);
    std::size_t pos = encodeHeader(out, length, flagsByte);
    const auto* in = static_cast<const uint8_t*>(data);
    if (mask_) {
        // Each frame gets a new key. The result is written to the output, so the caller's data
        // stays unmasked.
        const uint32_t keyValue = random_.next();
        const uint8_t key[4] = {uint8_t(keyValue >> 24), uint8_t(keyValue >> 16), uint8_t(keyValue >> 8),
                                uint8_t(keyValue)};
        std::memcpy(out + pos, key, 4);
        pos += 4;
        for (int i = 0; i < length; ++i)
            out[pos + i] = in[i] ^ key[i % 4];
    } else if (length > 0) {
        std::memcpy(out + pos, in, std::size_t(length));
    }
    return std::size_t(pos + length);
}

void WsFrameSocket::appendFrame(std::string& out, const void* data, int length, int flags)
{
    if (length < 0)
        throw Poco::InvalidArgumentException("negative frame length");
    const std::size_t at = out.size();
    // Makes room for the largest header, then cuts the string to the size encode reports.
    out.resize(at + std::size_t(length) + kMaxHeader);
    out.resize(at + encode(out.data() + at, data, length, flags & 0xFF));
}

void WsFrameSocket::sendEncodedThenFrame(std::string& pending, const void* data, int length, int flags)
{
    if (length < 0)
        throw Poco::InvalidArgumentException("negative frame length");
    if (mask_) { // a masked payload has to be rewritten anyway
        appendFrame(pending, data, length, flags);
        sendEncoded(pending);
        pending.clear();
        return;
    }
    // Only the header joins the pending bytes; the payload goes out straight from the caller's
    // memory, which spares a copy.
    const std::size_t at = pending.size();
    pending.resize(at + kMaxHeader);
    pending.resize(at + encodeHeader(reinterpret_cast<uint8_t*>(pending.data() + at), length, flags & 0xFF));
    sendEncoded(pending);
    pending.clear();
    if (length > 0)
        socket_.sendBytes(data, length, kSendFlags);
}

void WsFrameSocket::sendEncoded(const std::string& bytes)
{
    // Bytes sent while a frame is half out would land in its middle. The socket must block because
    // the count returned by sendBytes is not looked at and no remainder is kept.
    if (remaining_ > 0 || !socket_.getBlocking())
        throw Poco::InvalidAccessException("sendEncoded needs a blocking socket with no pending send");
    if (!bytes.empty())
        socket_.sendBytes(bytes.data(), int(bytes.size()), kSendFlags);
}

} // namespace tvq
