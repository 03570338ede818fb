#pragma once
#include "poco-ws-fix/WsFrameHeader.h"

#include <Poco/Buffer.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Random.h>
#include <Poco/Timespan.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace tvq {

// The WebSocket frame layer on a connected stream socket (RFC 6455), used by the
// browser hub (server side, unmasked) and by every WebSocket node kind (client side,
// masked). Opening handshakes live in WsHandshake.
//
// What it adds to the standard:
// - A frame header is consumed only after its checks passed. A frame above the maximum
//   payload ("Payload too big") or above the caller's buffer ("Insufficient buffer for
//   payload size N") stays unread, both with code WS_ERR_PAYLOAD_TOO_BIG, so the caller
//   can retry with a larger buffer (see WsFrameBuffer) without losing its place.
// - On a non-blocking socket a partly received header or payload and a partly sent
//   frame are kept between calls; the caller sees -1 until the frame is complete.
// - In blocking mode, receiving into a fixed buffer skips empty non-final frames whose
//   flags byte is zero (up to 64 in a row), so they are not taken for a closed peer.
//
// The layer does not check reserved bits, opcodes, masking direction, control frame
// sizes or text encoding: the flags byte goes to the caller as received.
//
// No lock inside: the receive path and the send path share no member, so one thread may
// receive while another sends. Two senders, or two receivers, must be serialised by the
// caller.
class WsFrameSocket {
public:
    enum : int {
        FrameFin = 0x80,
        OpContinuation = 0x00,
        OpText = 0x01,
        OpBinary = 0x02,
        OpClose = 0x08,
        OpPing = 0x09,
        OpPong = 0x0A,
        OpMask = 0x0F,
        FrameText = FrameFin | OpText,
        FrameBinary = FrameFin | OpBinary,
    };

    // `readAhead`: bytes the HTTP session had already read past the handshake; they are
    // the start of the frame stream. `maskPayload`: true on the client side.
    WsFrameSocket(const Poco::Net::StreamSocket& socket, const char* readAhead, std::size_t readAheadLength,
                  bool maskPayload);
    ~WsFrameSocket();

    WsFrameSocket(const WsFrameSocket&) = delete;
    WsFrameSocket& operator=(const WsFrameSocket&) = delete;

    // Sends one frame whose flags byte is the low 8 bits of `flags`. Returns `length`
    // when the whole frame was written; -1 on a non-blocking socket when part or none of
    // it was (call again with the same length to continue; another length throws
    // Poco::InvalidArgumentException "Pending send buffer length mismatch").
    int sendFrame(const void* data, int length, int flags = FrameText);
    // The same, except that flags 0 send a final binary frame (0x82).
    int sendBytes(const void* data, int length, int flags = 0);

    // Appends one encoded frame (masked when this side masks) to `out`, for writing
    // several frames with one sendEncoded() call.
    void appendFrame(std::string& out, const void* data, int length, int flags);
    // Writes frames built with appendFrame. Blocking sockets only, and never while a
    // frame send is pending (both throw Poco::InvalidAccessException).
    void sendEncoded(const std::string& bytes);
    // Writes `pending` (frames from appendFrame), then one more frame whose payload is
    // written from where it lies, so a large message is not copied first. Clears
    // `pending`. Blocking sockets only, like sendEncoded.
    void sendEncodedThenFrame(std::string& pending, const void* data, int length, int flags);

    // Receives one frame payload into `buffer`; sets `flags` to the frame's flags byte.
    // Returns the payload length (0 for an empty frame), 0 with flags 0 when the peer
    // closed, -1 while a frame is incomplete (non-blocking socket only). On a blocking socket
    // a receive timeout inside a payload throws Poco::TimeoutException and keeps the frame:
    // the next call goes on with it.
    int receiveFrame(void* buffer, int length, int& flags);
    // The same, appending the payload to `buffer` (no size limit but the maximum
    // payload). In blocking mode an empty frame always ends the call with 0.
    int receiveFrame(Poco::Buffer<char>& buffer, int& flags);

    // Blocking sockets: a time by which what is being received must be whole, whatever its
    // pace. Each socket receive waits at most until then (or the receive time-out, when that
    // comes first); once it has passed, a receive fails with Poco::TimeoutException like a
    // receive time-out, the frame in progress kept. A peer that sends a frame a byte at a
    // time therefore cannot hold the receiving thread past it.
    void setReceiveDeadline(std::chrono::steady_clock::time_point end);
    void clearReceiveDeadline();
    // Part of a frame has come (a header begun, a payload unfinished).
    bool frameInProgress() const { return missing_ > 0 || unconsumed() > 0; }

    // The flags byte of the last header read; 0 after a close or an incomplete header.
    int frameFlags() const { return header_.flags; }
    // Whether the last header read carried a masking key.
    bool frameMasked() const { return header_.masked; }
    // Whether the last receive read a frame header: an empty frame whose flags byte is zero,
    // where a receive that returns 0 with flags 0 and no header means the peer closed.
    bool frameRead() const { return header_.headerLength > 0; }

    // Largest payload accepted; a value of 0 or below fails "maxPayloadSize > 0".
    void setMaxPayloadSize(int maxPayloadSize);
    int getMaxPayloadSize() const { return maxPayload_; }
    bool mustMaskPayload() const { return mask_; }

    // Buffered frame bytes not yet consumed plus what the socket reports as available.
    int available();

    // The connected socket, for waiting (poll/select) and socket options.
    Poco::Net::StreamSocket& socket() { return socket_; }

    void close();
    void shutdownReceive() { socket_.shutdownReceive(); }
    void shutdownSend() { socket_.shutdownSend(); }
    void shutdown() { socket_.shutdown(); }
    void setReceiveTimeout(const Poco::Timespan& timeout);
    Poco::Timespan getReceiveTimeout() { return socket_.getReceiveTimeout(); }
    void setSendTimeout(const Poco::Timespan& timeout) { socket_.setSendTimeout(timeout); }
    Poco::Timespan getSendTimeout() { return socket_.getSendTimeout(); }
    void setBlocking(bool flag) { socket_.setBlocking(flag); }
    bool getBlocking() const { return socket_.getBlocking(); }
    bool secure() const { return socket_.secure(); }

private:
    int unconsumed() const { return int(readAhead_.size() - readPos_); }
    // One socket receive, bounded by the receive deadline when one is set.
    int receiveSome(char* out, int n);
    int readHeader();
    void skipHeader();
    int readPayload(char* out, int n);
    void finishPayloadBlocking();
    void unmask(char* data, int n, int position) const;
    int receiveBlocking(char* buffer, int length);
    int receiveNonBlocking(char* buffer, int length, bool checkLength);
    int receiveNonBlocking(Poco::Buffer<char>& buffer);
    int receiveBlockingAppend(Poco::Buffer<char>& buffer);
    int encodeAndSend(const void* data, int length, int flagsByte);
    std::size_t encode(char* out, const void* data, int length, int flagsByte);
    std::size_t encodeHeader(uint8_t* out, int length, int flagsByte) const;
    void appendReadAhead(const char* data, int n);

    Poco::Net::StreamSocket socket_;
    int maxPayload_ = INT_MAX;
    bool hasDeadline_ = false;
    std::chrono::steady_clock::time_point deadline_{};
    bool timeoutKnown_ = false;
    Poco::Timespan receiveTimeout_; // the socket's own, as set through setReceiveTimeout
    bool shortened_ = false;         // the socket's time-out is cut to the deadline's rest
    std::vector<char> readAhead_;
    std::size_t readPos_ = 0;
    const bool mask_;

    WsFrameHeader header_;
    int lastHeaderRead_ = 0; // result of the last socket receive in readHeader
    int missing_ = 0;
    std::vector<char> payload_;
    int received_ = 0;

    int pendingLength_ = 0;
    int sent_ = 0;
    int remaining_ = 0;
    std::vector<char> sendBuffer_;
    Poco::Random random_;
};

} // namespace tvq
