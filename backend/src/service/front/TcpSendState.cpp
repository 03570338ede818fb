/*
 * Takes a snapshot of a TCP socket's sending side from the kernel: the bytes still queued and
 * whether the peer's window is closed.
 */
#include "service/front/TcpSendState.h"

#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstddef>

namespace tvq {

TcpSendState TcpSendState::of(int fd)
{
    TcpSendState state;
    int queued = 0;
    if (::ioctl(fd, SIOCOUTQ, &queued) == 0 && queued > 0)
        state.queued = std::size_t(queued);
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return state;
    // Older kernels fill a shorter structure: the window came last.
    if (length < offsetof(tcp_info, tcpi_snd_wnd) + sizeof info.tcpi_snd_wnd)
        return state;
    // Set only once the window was really read, so windowClosed tells something only when detailed
    // is true.
    state.detailed = true;
    state.windowClosed = info.tcpi_snd_wnd == 0;
    return state;
}

} // namespace tvq
