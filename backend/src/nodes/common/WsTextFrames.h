#pragma once
#include "nodes/common/WsMessageBuffer.h"
#include "poco-ws-fix/WsFrameSocket.h"

#include <string>

namespace tvq {

enum class WsTextStep { Nothing, Message, End };

// Receives one frame of a text-message stream into `buffer`: a ping is answered with its
// pong, a pong and (unless `binaryIsData`) a binary frame are passed over, data frames
// grow buffer.message. Message: the final frame completed a message, now in `message`.
// End: the peer closed, the stream ended, a pong could not be sent, or the message grew
// beyond buffer.maxMessage (then dropped). Receive errors and timeouts pass through.
WsTextStep receiveTextFrame(WsFrameSocket& socket, WsMessageBuffer& buffer, bool binaryIsData, std::string& message);

} // namespace tvq
