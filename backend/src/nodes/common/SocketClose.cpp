#include "nodes/common/SocketClose.h"

namespace tvq {

void closeQuietly(Poco::Net::StreamSocket& socket) noexcept {
    try {
        socket.shutdown();
    } catch (...) {
    }
    try {
        socket.close();
    } catch (...) {
    }
}

} // namespace tvq
