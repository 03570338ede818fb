#pragma once
// Disk for spooled request bodies. All callers together may hold a share of what the spool
// folder's file system has free beyond room kept for the database and the log; each caller (its
// session, the user a trusted proxy names, else its address) a share of that, and so does each
// client (its network), however many logins it has; the last part of it is kept for this machine
// and a proxy's admins, so no user's uploads, nor one caller's many logins, take the disk another
// user or the administrator needs. A body is charged before a
// byte of it is written (a declared length whole, a chunked body a step ahead of what arrived),
// so a request that would pass a bound is refused at once with the reason and nothing of it is
// written. The first refusal in a while is logged. Any thread.

#include "core/SharePool.h"

#include <Poco/Logger.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tvq {

class SpoolBudget : public std::enable_shared_from_this<SpoolBudget> {
public:
    struct Limits {
        // Two of the largest bodies (the configuration import) at once, and a crowd of uploads.
        std::uint64_t perCaller = 128ull * 1024 * 1024;
        // A caller's share of what all spool files may hold (percent), though never less than
        // callerAtLeast while that much is there: the largest body (an import) always fits.
        unsigned callerPercent = 25;
        std::uint64_t callerAtLeast = 64ull * 1024 * 1024;
        // Of what all spool files may hold, the part only this machine and a proxy's admins may
        // take (percent).
        unsigned reservePercent = 25;
        // A caller whose bodies (by login and by client) would hold at most this holds few: a few
        // forms and an ordinary import.
        std::uint64_t fewBytes = 16ull * 1024 * 1024;
        // Of what all spool files may hold, the part beside the reserve only callers holding few
        // may take (percent): clients that fill their shares leave room for another user's upload.
        unsigned forFewPercent = 10;
        // Of the free space beyond keepFree, what all spool files together may hold (percent).
        unsigned sharePercent = 50;
        // Never given to spool files: room for the database, its safety copies and the log.
        std::uint64_t keepFree = 64ull * 1024 * 1024;
    };
    // Bytes the service may still write on the spool's file system; nothing when unknown.
    using FreeSpace = std::function<std::optional<std::uint64_t>()>;

    // The free space of `folder`'s file system (statvfs), the folder made again when missing.
    static std::shared_ptr<SpoolBudget> forFolder(Limits limits, std::string folder, Poco::Logger& logger);
    static std::shared_ptr<SpoolBudget> withFreeSpace(Limits limits, FreeSpace freeSpace, Poco::Logger& logger);

    // Whom a charge counts against: the key may hold a session's token and is never shown; the
    // label names the caller in refusals and in the log. A privileged caller (Caller::privileged:
    // this machine, a proxy's admin) may take the reserve. The client (Caller::clientShare) holds at most
    // one caller's share, whatever its keys; "" for none.
    struct Caller {
        std::string key;
        std::string label;
        bool privileged = false;
        std::string client = {};
    };

    // Bytes of the budget held for one request's spool file, given back when it ends.
    class Charge {
    public:
        Charge() = default;
        Charge(Charge&& other) noexcept;
        Charge& operator=(Charge&& other) noexcept;
        Charge(const Charge&) = delete;
        Charge& operator=(const Charge&) = delete;
        ~Charge() { release(); }

        // Holds room for `bytes` in all (what was held counts); false, nothing more held and the
        // reason in `refusal` when a bound would be passed.
        bool holdUpTo(std::uint64_t bytes, std::string& refusal);
        // `bytes` more of what is held are now on disk (they count against the free space read).
        void written(std::uint64_t bytes);
        std::uint64_t held() const { return place_.held(); }
        void release();

    private:
        friend class SpoolBudget;
        std::shared_ptr<SpoolBudget> budget_;
        Caller caller_;
        SharePool::Claim place_;
        std::uint64_t written_ = 0;
    };

    // An empty charge of `caller`.
    Charge charge(Caller caller);

    std::uint64_t bytesHeld() const;
    std::uint64_t heldBy(const std::string& caller) const;
    const Limits& limits() const { return limits_; }

    // How long after a logged refusal further ones go unlogged.
    static constexpr std::chrono::seconds kLogEvery{10};

private:
    SpoolBudget(Limits limits, FreeSpace freeSpace, Poco::Logger& logger);
    bool take(Charge& charge, std::uint64_t more, std::string& refusal);
    void unwritten(std::uint64_t written);
    void noteWritten(std::uint64_t bytes);
    void logRefusal(const std::string& refusal);

    const Limits limits_;
    const FreeSpace freeSpace_;
    Poco::Logger& logger_;
    const std::shared_ptr<SharePool> places_; // bytes; its bounds follow the free space read
    mutable std::mutex mutex_;
    std::uint64_t written_ = 0; // of what is held: on disk, and so no longer in the free space read
    std::chrono::steady_clock::time_point loggedAt_{};
    std::size_t unlogged_ = 0;
};

} // namespace tvq
