/*
 * Advances a text-message stream by one frame per call, so the caller repeats the call with the
 * same buffer until it gets Message or End. Fragments collect in the buffer between calls, and
 * receiveMessageFrame holds the whole message to its deadline.
 */
#include "nodes/common/WsTextFrames.h"

namespace tvq {

WsTextStep receiveTextFrame(WsFrameSocket& socket, WsMessageBuffer& buffer, bool binaryIsData, std::string& message) {
    int flags = 0;
    const int n = receiveMessageFrame(buffer, socket, flags);
    if (n < 0 || (n == 0 && flags == 0)) return WsTextStep::End;
    const int opcode = flags & WsFrameSocket::OpMask;
    if (opcode == WsFrameSocket::OpClose) return WsTextStep::End;
    if (opcode == WsFrameSocket::OpPing) {
        try {
            socket.sendFrame(buffer.frames.data(), n, WsFrameSocket::FrameFin | WsFrameSocket::OpPong);
        } catch (...) {
            // Unlike receiveJson, which leaves a failed pong to the next receive, this ends the
            // stream at once.
            return WsTextStep::End;
        }
        return WsTextStep::Nothing;
    }
    const bool data = opcode == WsFrameSocket::OpText || opcode == WsFrameSocket::OpContinuation ||
                      (binaryIsData && opcode == WsFrameSocket::OpBinary);
    if (!data) return WsTextStep::Nothing;
    if (n > 0) {
        if (buffer.message.size() + static_cast<std::size_t>(n) > buffer.maxMessage) {
            buffer.message.clear();
            return WsTextStep::End;
        }
        buffer.message.append(buffer.frames.data(), static_cast<std::size_t>(n));
    }
    if (!(flags & WsFrameSocket::FrameFin)) return WsTextStep::Nothing;
    message.clear();
    // The swap leaves the buffer empty for the next message; `message` is changed only when one is
    // complete.
    message.swap(buffer.message);
    return WsTextStep::Message;
}

} // namespace tvq
