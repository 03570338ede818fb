#pragma once
#include "nodes/common/SocketWaker.h"
#include "nodes/common/WsMessageBuffer.h"
#include "poco-ws-fix/WsFrameSocket.h"

#include <Poco/JSON/Object.h>
#include <Poco/Timespan.h>

namespace tvq {

// One JSON object per WebSocket text message, for the node kinds that talk JSON.
//
// receiveJson returns the next complete message as an object, or null when the stream
// ended (peer closed, close frame, negative frame result). Pings are answered with a
// pong carrying their payload; pongs are ignored; fragments are assembled in
// buffer.message (kept across a timeout or a close, so a later call continues them).
// An empty message carries no object and is skipped: it does not end the stream.
// With `returnAfterControl`, a control frame or empty message with nothing further
// waiting throws Poco::TimeoutException, so a worker loop gets back control as after a
// receive timeout. Throws on timeout, on a message above buffer.maxMessage ("WebSocket
// message too large", the partial message discarded), on malformed JSON (the parser's
// exception) and on a top-level value that is not an object (Poco::BadCastException).
Poco::JSON::Object::Ptr receiveJson(WsMessageBuffer& buffer, WsFrameSocket& socket, bool returnAfterControl);

// Inside a catch block around receiveJson: whether the exception being handled cost only
// the message at hand (a receive timeout, malformed JSON, a value that is no object), so
// the connection can go on.
bool receiveErrorKeepsConnection() noexcept;

// Sends the object compactly as one final text frame. A null object throws
// Poco::NullPointerException; socket errors pass through.
void sendJson(WsFrameSocket& socket, const Poco::JSON::Object::Ptr& object);

// waitReadable for a WebSocket: bytes the frame layer already holds count as readable.
bool waitReadable(SocketWaker& waker, WsFrameSocket& socket, const Poco::Timespan& timeout);

} // namespace tvq
