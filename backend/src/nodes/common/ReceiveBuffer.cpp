#include "nodes/common/ReceiveBuffer.h"

#include <sys/socket.h>

namespace tvq::nodes {

int requestReceiveBuffer(Poco::Net::Socket& socket, int bytes) {
    const int fd = socket.impl()->sockfd();
    if (fd < 0) return 0;
    // A refusal leaves the buffer as it was; what the socket has is read back either way.
    (void)setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    int granted = 0;
    socklen_t length = sizeof granted;
    if (getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &length) != 0) return 0;
    return granted;
}

} // namespace tvq::nodes
