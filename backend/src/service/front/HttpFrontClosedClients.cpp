// Giving back the connection places of clients that have closed, before the loop's next turn
// learns of it.
#include "service/front/HttpFront.h"
#include "service/front/PacedSocket.h"

#include <sys/socket.h>

namespace tvq {

namespace {

// The client closed its sending side and nothing of it is left unread: no next request comes.
bool clientClosed(int fd)
{
    char byte = 0;
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

} // namespace

std::size_t HttpFront::givePlacesOfClosedClients(const Poco::Net::IPAddress& host, int except)
{
    std::size_t given = 0;
    // The connection itself closes as it would have (its close is seen at the next turn); only its
    // place goes now.
    for (auto& [fd, w] : waiting_) {
        if (fd != except && w.place && w.host == host && clientClosed(fd)) {
            w.place.release();
            ++given;
        }
    }
    std::lock_guard lock(mutex_);
    for (auto& w : returned_) {
        auto* paced = static_cast<PacedSocketImpl*>(w.socket.impl());
        if (w.place && w.host == host && !paced->replyUnsent() && clientClosed(paced->sockfd())) {
            w.place.release();
            ++given;
        }
    }
    return given;
}

} // namespace tvq
