#pragma once
// What the kernel knows about the sending side of a TCP connection: the evidence a reply's pace
// judges its client by. Kept apart from the socket classes because the kernel's own TCP header
// clashes with the C library's, which the HTTP library includes.

#include <cstddef>

namespace tvq {

struct TcpSendState {
    // Bytes sent into the socket that the client has not acknowledged (sent or not yet sent).
    std::size_t queued = 0;
    // Whether the kernel told the rest (TCP_INFO); false: only `queued` is known.
    bool detailed = false;
    // The client's last advertised receive window is zero: it has no room for a byte more. (A
    // receiver advertises zero once less than a segment is free.) Bytes lost and waiting to be
    // sent again while the window is open do not close it.
    bool windowClosed = false;

    // Reads the state of a connected TCP socket; `queued` alone when TCP_INFO is not there.
    static TcpSendState of(int fd);
};

} // namespace tvq
