#pragma once
// What the kernel knows about the sending side of a TCP connection: the evidence a reply's pace
// judges its client by. Kept apart from the socket classes because the kernel's own TCP header
// clashes with the C library's, which the HTTP library includes.

#include <chrono>
#include <cstddef>

namespace tvq {

struct TcpSendState {
    // Bytes sent into the socket that the client has not acknowledged (sent or not yet sent).
    std::size_t queued = 0;
    // Whether the kernel told the rest (TCP_INFO); false: only `queued` is known.
    bool detailed = false;
    // The client's advertised receive window is smaller than one segment: nothing more goes out.
    bool windowClosed = false;
    // The kernel retransmits unacknowledged bytes (a loss, or its back-off): no sign of the client.
    bool retransmitting = false;
    // How long, in all since the connection began, the kernel was held back by the client's
    // receive window. Grows while the kernel runs, whether or not the service's thread does.
    std::chrono::microseconds windowLimited{0};

    // Reads the state of a connected TCP socket; `queued` alone when TCP_INFO is not there.
    static TcpSendState of(int fd);
};

} // namespace tvq
