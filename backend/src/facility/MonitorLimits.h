#pragma once
#include <cstddef>
#include <string>

namespace tvq {

// How many audio monitor sessions may run. Each one is a WebRTC pipeline with threads,
// sockets and wake-up descriptors of its own, and a library that cannot get a descriptor
// aborts the process: new sessions are refused long before the descriptors run out. A
// facility listens on a handful of browsers at a time; these bounds are far above that.
struct MonitorLimits {
    static constexpr std::size_t kMaxSessions = 32;
    // Per client: the address of the browser, or the user a trusted proxy names.
    static constexpr std::size_t kMaxSessionsPerClient = 4;
    // Descriptors one session may take at its peak (pipeline, ICE sockets, receive socket).
    static constexpr std::size_t kDescriptorsPerSession = 64;
    // Descriptors that must stay free for everything else once a session has started.
    static constexpr std::size_t kDescriptorReserve = 512;

    std::size_t maxSessions = kMaxSessions;
    std::size_t maxSessionsPerClient = kMaxSessionsPerClient;
    std::size_t descriptorsPerSession = kDescriptorsPerSession;
    std::size_t descriptorReserve = kDescriptorReserve;

    // Why one more session may not start: the text the browser gets, empty when it may.
    // running and runningForClient leave out the session that the new one replaces.
    std::string refusal(std::size_t running, std::size_t runningForClient, std::size_t openDescriptors,
                        std::size_t descriptorLimit) const;
};

} // namespace tvq
