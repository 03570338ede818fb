#pragma once
#include "core/NodeLimits.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tvq {

// How many browser connections (WebSockets) may be open at once, whoever the clients are:
// loopback and trusted reverse proxies count like everyone else, since behind a proxy on the
// same host every remote browser arrives from one of those addresses. Each connection holds a
// thread, two descriptors and its buffers for as long as it lasts; they come out of the same
// process budget as the nodes' (NodeLimits), so neither can take what the other needs to
// stay reachable. A browser past the bound is refused with the reason.
class BrowserBound {
public:
    // Descriptors of one connection: its socket and its wake-up socket (SocketWaker).
    static constexpr std::size_t kDescriptorsPerBrowser = 2;
    // Threads of one connection: the hub's connection thread.
    static constexpr std::size_t kThreadsPerBrowser = 1;
    // Descriptors kept free for the HTTP front's own requests, the database, the log and the
    // nodes' reconnects; it also covers connections being accepted at this moment (at most one
    // per HTTP worker), which the process does not show yet. Half of the nodes' reserve: nodes
    // filled up to their bound still leave room for browsers, and browsers filled up to theirs
    // leave the front and the nodes' retries what they need.
    static constexpr std::size_t kDescriptorReserve = NodeLimits::kDescriptorReserve / 2;
    static constexpr std::size_t kThreadReserve = NodeLimits::kThreadReserve / 2;
    // Connections open at once, by memory and threads: beside what is queued to it (bounded for
    // all browsers together by the send budget) a connection holds about 20 KB (its thread's
    // stack pages, its buffers), so 3,000 browsers add well under 100 MB and 3,000 threads: far
    // more than a facility has screens, even behind one proxy.
    static constexpr std::size_t kMaxBrowsers = 3000;

    using UsageReader = std::function<NodeLimits::Usage()>;

    // Held while its connection lasts; an empty one (false) was refused.
    class Claim {
    public:
        Claim() = default;
        Claim(Claim&& other) noexcept;
        Claim& operator=(Claim&& other) noexcept;
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
        ~Claim() { release(); }
        explicit operator bool() const { return owner_ != nullptr; }

    private:
        friend class BrowserBound;
        void release();
        std::shared_ptr<BrowserBound> owner_;
    };

    static std::shared_ptr<BrowserBound> create(std::size_t maxBrowsers = kMaxBrowsers, UsageReader usage = {});

    // One more connection; an empty claim and the reason in `refusal` when it passes the bound.
    // `firstRefused` tells the first refusal after an admitted connection: a crowd of browsers
    // retrying is worth one log line, not one per try.
    Claim claim(std::string& refusal, bool* firstRefused = nullptr);
    std::size_t open() const;
    std::size_t maxBrowsers() const { return max_; }

private:
    BrowserBound(std::size_t maxBrowsers, UsageReader usage);
    void release();

    std::weak_ptr<BrowserBound> self_;
    const std::size_t max_;
    const UsageReader usage_;
    mutable std::mutex mutex_;
    std::size_t open_ = 0;
    bool refusing_ = false;
};

} // namespace tvq
