#pragma once
#include "nodes/common/ExchangeDeadline.h"

#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/StreamSocket.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tvq::nodes {

// A TCP socket whose every connect, send and receive waits at most what `deadline` leaves
// and fails with "no complete reply within N s" once it has passed.
Poco::Net::StreamSocket deadlineSocket(const ExchangeDeadline& deadline);

// For a connection kept after the exchange that opened it (a WebSocket after its hand-shake):
// from now on `socket` waits as its own time-outs say, no longer bounded by the deadline it was
// opened under; the service's stop still ends its waits. Other sockets are left as they are.
void liftDeadline(Poco::Net::Socket& socket);

// Its owner is about to send its last words on `socket` (a WebSocket's close frame): they may
// go even while the service stops, waiting at most half a second for room. Other sockets are
// left as they are.
void sayGoodbye(Poco::Net::Socket& socket);

// An HTTP client session to host:port (HTTPS with a TLS context) on such a socket: the
// connection, the request and every byte of the reply, headers included, share one deadline.
std::unique_ptr<Poco::Net::HTTPClientSession> deadlineHttpSession(const std::string& host, uint16_t port,
                                                                  const ExchangeDeadline& deadline,
                                                                  Poco::Net::Context::Ptr tls = nullptr);

} // namespace tvq::nodes
