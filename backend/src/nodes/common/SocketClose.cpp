/*
 * Lets go of sockets without an exception reaching the caller.
 */
#include "nodes/common/SocketClose.h"

namespace tvq {

void closeQuietly(Poco::Net::StreamSocket& socket) noexcept {
    try {
        socket.shutdown();
    } catch (...) {
    }
    // A try of its own, so the close still runs when shutdown threw.
    try {
        socket.close();
    } catch (...) {
    }
}

void releaseQuietly(std::unique_ptr<Poco::Net::DatagramSocket>& socket) noexcept {
    if (!socket) return;
    try {
        socket->close();
    } catch (...) {
    }
    // Leaves the pointer null, so a second call returns early.
    socket.reset();
}

} // namespace tvq
