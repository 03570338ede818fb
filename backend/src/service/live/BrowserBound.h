#pragma once
#include "core/NodeLimits.h"
#include "core/SharePool.h"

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
// stay reachable. Each user (the user a trusted proxy names, else the browser a login came from,
// else the session, else the address; each loopback address one user) holds at most its share of
// the places. Within its client (its network, or the client a trusted proxy forwards) each login
// has a few places of its own, and what its logins hold beyond those comes out of the client's
// share: an office behind one address opens a few for each of its browsers, while one of its
// logins takes no more than its own and the client's. A part of the places is only for callers
// holding few, so a browser with a few tabs still gets in when holders of many have taken the
// rest, and the last places are kept for this machine and a proxy's admins: no user's tabs, nor
// one caller's many logins, lock the administrator out. A browser past a bound is refused with
// the reason.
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
    // Connections one user may hold at once (setting "ws.max_per_user"): a tab holds one or two,
    // so dozens of tabs and screens of one user fit; a user past it is refused, not the others.
    static constexpr std::size_t kDefaultPerUser = 100;
    // Of kMaxBrowsers, places only loopback and a proxy's admins may take.
    static constexpr std::size_t kAdminReserve = 100;
    // Connections one client (its network) may hold at once beyond its logins' own (setting
    // "ws.max_per_client"): the front's own cap of connections per address
    // (HttpFrontLimits::maxConnectionsPerAddress).
    static constexpr std::size_t kDefaultPerClient = 64;
    // Connections each login holds within its client that count only against the login: four
    // tabs of two connections each, so that every browser of an office opens its tabs whatever
    // one of them holds.
    static constexpr std::size_t kOwnPerLogin = 8;
    // A caller holding at most this many connections (by user and by client) holds few: eight
    // tabs of two connections each.
    static constexpr std::size_t kFewPerCaller = 16;
    // Of all places, the part (percent) beside the reserve only callers holding few may take: a
    // quarter, so that clients filling their shares to the brim (34 of them fill the rest) leave
    // room for dozens of browsers more.
    static constexpr unsigned kForFewPercent = 25;

    struct Shares {
        std::size_t perUser = kDefaultPerUser;
        std::size_t reserve = kAdminReserve;
        std::size_t perClient = kDefaultPerClient;
        std::size_t fewPerCaller = kFewPerCaller;
        unsigned forFewPercent = kForFewPercent;
        std::size_t ownPerLogin = kOwnPerLogin;
    };
    // Whom a connection counts against: the key may hold a session's token and is never shown.
    struct Caller {
        std::string key;
        std::string label;       // names the user in refusals
        bool privileged = false; // Caller::privileged: may take the reserve
        std::string client = {};      // Caller::clientShare: "" for none
        std::string clientLabel = {}; // names the client in refusals
    };
    // Which bound refused a claim: the caller's or its client's share (429), or all places (503).
    using Refusal = SharePool::Refusal;

    using UsageReader = std::function<NodeLimits::Usage()>;

    // Held while its connection lasts; an empty one (false) was refused.
    class Claim {
    public:
        explicit operator bool() const { return bool(place_); }

    private:
        friend class BrowserBound;
        SharePool::Claim place_;
    };

    static std::shared_ptr<BrowserBound> create(std::size_t maxBrowsers = kMaxBrowsers, UsageReader usage = {});
    static std::shared_ptr<BrowserBound> create(std::size_t maxBrowsers, UsageReader usage, Shares shares);

    // One more connection of `caller`; an empty claim, the reason in `refusal` and which bound in
    // `why` when it passes a bound. `firstRefused` tells the first refusal by all places or the
    // process after an admitted connection: a crowd of browsers retrying is worth one log line,
    // not one per try.
    Claim claim(const Caller& caller, std::string& refusal, bool* firstRefused = nullptr, Refusal* why = nullptr);
    // One more connection of a privileged caller of its own.
    Claim claim(std::string& refusal, bool* firstRefused = nullptr);
    std::size_t open() const;
    std::size_t maxBrowsers() const { return max_; }
    const Shares& shares() const { return shares_; }

private:
    BrowserBound(std::size_t maxBrowsers, UsageReader usage, Shares shares);

    const std::size_t max_;
    const Shares shares_;
    const UsageReader usage_;
    const std::shared_ptr<SharePool> places_;
    mutable std::mutex mutex_;
    bool refusing_ = false;
};

} // namespace tvq
