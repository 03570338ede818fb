// The memory requests hold while they arrive, bounded in total: every connection's unfinished head
// and in-memory body counts. Past the bound, strangers (never loopback) are read only up to a small
// head's worth and then wait unread, their bytes left with the kernel, until memory is free again
// or their time runs out: a crowd that sends long heads it never ends holds little and gains
// nothing by reconnecting, since none of its connections is closed early. Only past four times
// the bound are the connections holding most closed. A caller whose request is small and whole
// never waits here.

#include "service/front/HttpFront.h"
#include "service/sessions/ClientNetwork.h"

#include "service/front/HttpFrontReplies.h"

#include <algorithm>
#include <vector>

namespace tvq {

void HttpFront::noteHeld(Waiting& waiting)
{
    const std::size_t now = waiting.in ? waiting.in->bytesInMemory() : 0;
    heldInMemory_ = heldInMemory_ - std::min(heldInMemory_, waiting.inMemory) + now;
    waiting.inMemory = now;
}

bool HttpFront::holdsBack(const Waiting& waiting) const
{
    return waiting.stranger && !loopbackAddress(waiting.host);
}

void HttpFront::holdBack(int fd, Waiting& waiting)
{
    if (waiting.heldBack)
        return;
    if (!watchReads(fd, false))
        return;
    waiting.heldBack = true;
}

void HttpFront::releaseHeldBack()
{
    // Once as memory is free again, as holding back began once: the flag is the only record, so a
    // connection that went meanwhile leaves nothing behind.
    for (auto& [fd, w] : waiting_) {
        if (!w.heldBack)
            continue;
        w.heldBack = false;
        if (w.paused)
            continue; // its trickle pause ends as usual (resumeReads)
        // What came meanwhile wakes the loop at once: the watch sees the socket readable.
        watchReads(fd, true);
    }
}

void HttpFront::boundMemory()
{
    const std::size_t bound = limits_.requestsInMemory;
    if (!memoryShort_ && heldInMemory_ > bound) {
        // Once as memory becomes short: those past a small head's worth wait from now on; a
        // connection that gets there later waits as it is read (examine).
        memoryShort_ = true;
        for (auto& [fd, w] : waiting_)
            if (!w.heldBack && w.inMemory >= limits_.heldBackAbove && holdsBack(w))
                holdBack(fd, w);
    }
    if (!memoryShort_)
        return;
    if (heldInMemory_ > 4 * bound) {
        shedMemory();
    } else if (heldInMemory_ <= bound / 4 * 3) {
        memoryShort_ = false;
        releaseHeldBack();
    }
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
        if (w.inMemory > 0 && !loopbackAddress(w.host))
            candidates.push_back({!w.stranger, w.inMemory, fd});
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.known != b.known ? !a.known : a.held > b.held;
    });
    const std::size_t target = 3 * limits_.requestsInMemory;
    std::size_t closed = 0;
    for (const Candidate& c : candidates) {
        if (heldInMemory_ <= target)
            break;
        Waiting w = std::move(waiting_.at(c.fd));
        removeWaiting(c.fd);
        resetQuietly(w.socket);
        release(w.host);
        ++closed;
    }
    memoryShedSinceLog_ += closed;
    const auto now = Clock::now();
    if (closed == 0 || now - memoryShedLogged_ < std::chrono::seconds(10))
        return;
    memoryShedLogged_ = now;
    try {
        logger_.warning("HTTP front: unfinished requests held more than " +
                        std::to_string(4 * limits_.requestsInMemory / (1024 * 1024)) + " MB of memory: closed " +
                        std::to_string(memoryShedSinceLog_) + " connections that held most (strangers first)");
    } catch (...) {
    }
    memoryShedSinceLog_ = 0;
}

} // namespace tvq
