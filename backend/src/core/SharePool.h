#pragma once
// One shared place (live-socket slots, password checks, spool bytes, lock-out records) that many
// callers draw on. Each key (a session, a user a trusted proxy names, the client address a trusted
// proxy forwards, a stranger's address) may hold at most its share, and the last places of the
// total are a reserve that only privileged callers (loopback, a proxy's admin) may take, so no
// user, session or guesser can take what the administrator needs to mend things. Privileged
// callers keep a share of their own too: the reserve is for the administrator, not for one of its
// tabs.
//
// A caller may also name its client (its network): then it draws on the client's share as well as
// its key's, so a client that logs in many times holds no more than one client's share. Many
// clients together may still fill the pool, so a part of it beside the reserve is only for
// callers that hold few places (by key and by client): whoever holds many is refused first, and
// a newcomer (a browser with a few tabs, another user's upload) still finds a place. A pool may also
// give each key a few places of its own within its client (ownInClient): then the client's share
// binds only what its keys hold beyond those, so a client of many logins (an office behind one
// address) holds a few for each, while one of its logins still takes no more than its own and the
// client's share.
//
//   | open to everyone | only for callers holding few | reserve: privileged only |
//
// Any thread.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tvq {

class SharePool : public std::enable_shared_from_this<SharePool> {
public:
    static constexpr std::uint64_t kNoBound = UINT64_MAX;
    struct Limits {
        std::uint64_t total = 0;   // places in all
        std::uint64_t perKey = 0;  // places one key may hold at once
        std::uint64_t reserve = 0; // of the total, places only privileged callers may take
        std::uint64_t perClient = kNoBound; // places one client may hold at once, whatever its keys
        // A caller whose key and client would hold at most `fewPlaces` holds few: only such callers
        // (and privileged ones) may take the `forFew` places of the total beside the reserve.
        std::uint64_t fewPlaces = 0;
        std::uint64_t forFew = 0;
        // Of a key's places within its client, how many count only against the key: the client's
        // share binds what each of its keys holds beyond this many. 0: every place counts.
        std::uint64_t ownInClient = 0;
    };
    // What stood in the way of a take: the holder's own share, its client's share, or the pool
    // (the part kept for callers holding few, or the reserve).
    enum class Refusal { None, Share, Client, Pool };
    struct Holder {
        std::string key;         // may hold a session's token: never shown
        bool privileged = false; // may take the reserve (this machine, a trusted proxy's admin)
        std::string client = {}; // the caller's client (its network); "" when it has no share of its own
    };

    // Places held by one key, given back when it ends. An empty claim (false) holds nothing.
    class Claim {
    public:
        Claim() = default;
        Claim(Claim&& other) noexcept;
        Claim& operator=(Claim&& other) noexcept;
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
        ~Claim() { release(); }
        explicit operator bool() const { return pool_ != nullptr; }
        std::uint64_t held() const { return held_; }
        // `more` places beside those held, under the same bounds; false (nothing more held)
        // and the reason in `refusal` when a bound would be passed (and, when asked, which bound in `why`).
        bool grow(std::uint64_t more, std::string& refusal, Refusal* why = nullptr);
        void release();

    private:
        friend class SharePool;
        std::shared_ptr<SharePool> pool_;
        Holder holder_;
        std::uint64_t held_ = 0;
    };

    static std::shared_ptr<SharePool> create(Limits limits);

    // `places` for `holder`: a claim holding them, or an empty claim with the reason in `refusal`
    // (and, when asked, which bound refused) when its share or the places it may take run out.
    Claim take(Holder holder, std::uint64_t places, std::string& refusal, Refusal* why = nullptr);

    // A new total (a spool whose file system filled); what is held stays held.
    void setTotal(std::uint64_t total);
    // New bounds all at once (shares that follow the total); what is held stays held.
    void setLimits(Limits limits);
    Limits limits() const;
    // The places in use beyond which `holder` may not take `places` more: the total for a
    // privileged caller, less the part for callers holding few for one that would hold many.
    std::uint64_t boundFor(const Holder& holder, std::uint64_t places) const;
    std::uint64_t inUse() const;
    std::uint64_t heldBy(const std::string& key) const;
    // Every place the client's keys hold, and of them those its share binds (beyond each key's own).
    std::uint64_t heldByClient(const std::string& client) const;
    std::uint64_t chargedToClient(const std::string& client) const;

private:
    explicit SharePool(Limits limits) : limits_(limits) {}
    bool admit(const Holder& holder, std::uint64_t places, std::string& refusal, Refusal* why);
    bool holdsFew(const Holder& holder, std::uint64_t places) const; // with mutex_ held
    std::uint64_t boundLocked(const Holder& holder, std::uint64_t places) const;
    void giveBack(const Holder& holder, std::uint64_t places);
    // Of a key that holds `held` places within its client, how many the client's share binds.
    std::uint64_t beyondOwn(std::uint64_t held) const;

    mutable std::mutex mutex_;
    Limits limits_;
    std::uint64_t inUse_ = 0;
    std::map<std::string, std::uint64_t> byKey_;
    std::map<std::string, std::uint64_t> byClient_;
    std::map<std::string, std::uint64_t> chargedToClient_; // of byClient_: beyond each key's own
    std::map<std::string, std::uint64_t> byKeyInClient_;   // by client, a NUL and the key
};

} // namespace tvq
