#pragma once
// One Dante control exchange: send a request to a device's control port and wait for
// the reply that carries the request's sequence number.

#include <cstdint>
#include <string>
#include <vector>

namespace rixa {

struct TransactSettings {
    int64_t timeoutMs = 500;
    uint8_t retries = 2;
    std::string interfaceText; // carried, not used: the control socket is never bound
};

struct ControlEndpoint {
    std::string ipv4; // dotted quad
    uint16_t port = 4440;
};

constexpr std::size_t kReceiveBufferSize = 8192;

// True with the reply bytes; false on any failure (no socket, bad address, send or
// receive error, no matching reply after retries + 1 sends).
bool rixa_transact(const TransactSettings& settings, const ControlEndpoint& endpoint,
                   const std::vector<uint8_t>& request, uint16_t sequence, std::vector<uint8_t>& reply);

} // namespace rixa
