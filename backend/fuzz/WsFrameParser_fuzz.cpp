// Feeds arbitrary bytes as an incoming WebSocket stream through the frame layer and its
// growing receive buffer, in blocking and non-blocking mode.
#include "poco-ws-fix/WsFrameBuffer.h"
#include "poco-ws-fix/WsFrameHeader.h"
#include "poco-ws-fix/WsFrameSocket.h"

#include <Poco/Exception.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Net/StreamSocketImpl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    tvq::WsFrameHeader header;
    try {
        header.decode(data + 1, int(std::min<size_t>(size - 1, 14)), 1 << 16);
    } catch (const Poco::Exception&) {
    }

    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    ::close(fds[1]); // the stream ends after the bytes given as read-ahead
    Poco::Net::StreamSocket socket(new Poco::Net::StreamSocketImpl(fds[0]));
    tvq::WsFrameSocket ws(socket, reinterpret_cast<const char*>(data + 1), size - 1, false);
    ws.setBlocking((data[0] & 1) != 0);
    tvq::WsFrameBuffer frames(4096, 16);
    for (int i = 0; i < 10000; ++i) {
        int flags = 0;
        try {
            const int n = frames.receiveFrame(ws, flags);
            if (n < 0 || (n == 0 && flags == 0))
                break;
        } catch (const Poco::Exception&) {
            break;
        }
    }
    return 0;
}
