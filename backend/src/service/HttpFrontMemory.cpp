// The memory requests hold while they arrive, bounded in total: every connection's unfinished head
// and in-memory body counts, and past the bound the connections holding most are closed, strangers
// before callers with a session, never loopback. A crowd that sends long heads it never ends is
// the fault the bound refuses; a caller whose request is small and whole is never held here.

#include "service/HttpFront.h"

#include "service/HttpFrontReplies.h"

#include <algorithm>
#include <vector>

namespace tvq {

void HttpFront::noteHeld(Waiting& waiting)
{
    const std::size_t now = waiting.in ? waiting.in->bytesInMemory() : 0;
    heldInMemory_ = heldInMemory_ - std::min(heldInMemory_, waiting.inMemory) + now;
    waiting.inMemory = now;
}

void HttpFront::shedMemory()
{
    struct Candidate {
        bool known;
        std::size_t held;
        int fd;
    };
    std::vector<Candidate> candidates;
    for (const auto& [fd, w] : waiting_)
        if (w.inMemory > 0 && !w.host.isLoopback())
            candidates.push_back({w.in && w.in->inBody() && !w.stranger, w.inMemory, fd});
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.known != b.known ? !a.known : a.held > b.held;
    });
    const std::size_t target = limits_.requestsInMemory / 4 * 3;
    std::size_t closed = 0;
    std::size_t freed = 0;
    for (const Candidate& c : candidates) {
        if (heldInMemory_ <= target)
            break;
        Waiting w = std::move(waiting_.at(c.fd));
        removeWaiting(c.fd);
        resetQuietly(w.socket);
        release(w.host);
        ++closed;
        freed += c.held;
    }
    memoryShedSinceLog_ += closed;
    const auto now = Clock::now();
    if (closed == 0 || now - memoryShedLogged_ < std::chrono::seconds(10))
        return;
    memoryShedLogged_ = now;
    try {
        logger_.warning("HTTP front: unfinished requests held more than " +
                        std::to_string(limits_.requestsInMemory / (1024 * 1024)) + " MB of memory: closed " +
                        std::to_string(memoryShedSinceLog_) + " connections that held most (strangers first; " +
                        std::to_string(freed / 1024) + " KB in the last turn)");
    } catch (...) {
    }
    memoryShedSinceLog_ = 0;
}

} // namespace tvq
