/*
 * Exchanges JSON objects over a WebSocket. receiveJson loops over single frames until a message is
 * whole, answering pings on the way, and leaves unfinished text in the buffer, so the same buffer
 * must be passed for the whole connection. Its caller tells lost messages from a lost connection
 * with receiveErrorKeepsConnection.
 */
#include "nodes/common/WsJsonExchange.h"

#include "core/OutsideJson.h"

#include <Poco/Exception.h>
#include <Poco/JSON/JSONException.h>

#include <sstream>

namespace tvq {

namespace {

// After a control frame (or an empty message) a worker that asked for it gets control
// back unless more bytes are already waiting.
void returnIfIdle(WsFrameSocket& socket, bool returnAfterControl, const char* what)
{
    // The time-out serves as a signal here: receiveErrorKeepsConnection answers true for it, so a
    // worker loop can go on.
    if (returnAfterControl && socket.available() <= 0)
        throw Poco::TimeoutException(what, 0);
}

} // namespace

Poco::JSON::Object::Ptr receiveJson(WsMessageBuffer& buffer, WsFrameSocket& socket, bool returnAfterControl)
{
    for (;;) {
        int flags = 0;
        const int n = receiveMessageFrame(buffer, socket, flags);
        if (n < 0)
            return nullptr;
        // Only zero bytes with zero flags mean the end; an empty final text frame still carries
        // its flags and is skipped further down.
        if (n == 0 && flags == 0)
            return nullptr;
        const int opcode = flags & WsFrameSocket::OpMask;
        if (opcode == WsFrameSocket::OpClose)
            return nullptr;
        if (opcode == WsFrameSocket::OpPing) {
            try {
                socket.sendFrame(buffer.frames.data(), n, WsFrameSocket::FrameFin | WsFrameSocket::OpPong);
            } catch (...) {
                // a broken connection shows on the next receive
            }
            returnIfIdle(socket, returnAfterControl, "control frame handled");
            continue;
        }
        if (opcode == WsFrameSocket::OpPong) {
            returnIfIdle(socket, returnAfterControl, "control frame handled");
            continue;
        }
        if (n > 0) {
            // Checked before appending, so the text never exceeds the limit, while a message of
            // exactly maxMessage bytes passes.
            if (buffer.message.size() + uint64_t(n) > buffer.maxMessage) {
                buffer.message.clear();
                throw Poco::Exception("WebSocket message too large");
            }
            buffer.message.append(buffer.frames.data(), std::size_t(n));
        }
        if (!(flags & WsFrameSocket::FrameFin))
            continue;
        // Taken out before parsing, so text that fails to parse leaves nothing behind to be joined
        // to the next message.
        std::string text = std::move(buffer.message);
        buffer.message.clear();
        if (text.empty()) {
            // An empty message is a message, not the end of the stream: nothing to parse.
            returnIfIdle(socket, returnAfterControl, "empty message skipped");
            continue;
        }
        return parseOutsideJson(text).extract<Poco::JSON::Object::Ptr>();
    }
}

bool receiveErrorKeepsConnection() noexcept
{
    try {
        // Rethrows the exception being handled in order to sort it by type; with none being
        // handled, this would end the program.
        throw;
    } catch (const Poco::TimeoutException&) {
        return true;
    } catch (const Poco::SyntaxException&) {
        return true;
    } catch (const Poco::JSON::JSONException&) {
        return true;
    } catch (const Poco::BadCastException&) {
        return true;
    } catch (...) {
        return false;
    }
}

void sendJson(WsFrameSocket& socket, const Poco::JSON::Object::Ptr& object)
{
    if (object.isNull())
        throw Poco::NullPointerException("sendJson");
    std::ostringstream out;
    object->stringify(out);
    const std::string text = out.str();
    socket.sendFrame(text.data(), int(text.size()), WsFrameSocket::FrameText);
}

bool waitReadable(SocketWaker& waker, WsFrameSocket& socket, const Poco::Timespan& timeout)
{
    // Waiting on the raw socket alone could sit out the timeout while a frame is already held in
    // memory.
    if (socket.available() > 0)
        return true;
    return waitReadable(waker, socket.socket(), timeout);
}

} // namespace tvq
