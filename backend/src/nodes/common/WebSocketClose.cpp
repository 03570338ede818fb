#include "nodes/common/WebSocketClose.h"

#include "nodes/common/DeadlineSocket.h"

namespace tvq::nodes {

void sendNormalClosure(WsFrameSocket& socket) noexcept {
    try {
        sayGoodbye(socket.socket()); // also while the service stops; a dead peer holds it briefly
        const unsigned char normalClosure[2] = {0x03, 0xE8};
        socket.sendFrame(normalClosure, 2, WsFrameSocket::FrameFin | WsFrameSocket::OpClose);
    } catch (...) {
    }
}

void closeWebSocketNormally(WsFrameSocket& socket) noexcept {
    sendNormalClosure(socket);
    try {
        socket.close();
    } catch (...) {
    }
}

} // namespace tvq::nodes
