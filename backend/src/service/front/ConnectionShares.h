#pragma once
// Whose share of an address's connections a connection takes. Each remote address (neither this
// machine nor a trusted proxy) has its places, counted from accept, when nobody can be told apart
// yet. Once a request on a connection names a login (a standing device cookie, else a live
// session), the connection moves to that login's own places, a few per login, so every browser
// of an office behind one address opens its connections however many the office has. What a
// login holds beyond its own, and what callers without a login hold, stay in the address's
// places, each of them (a login, or all callers without one together) holding at most all but
// the last few of those: one login or a stranger alone never takes every place, and the others'
// new connections still get in to be told apart. Any thread.

#include <Poco/Net/IPAddress.h>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace tvq {

class ConnectionShares : public std::enable_shared_from_this<ConnectionShares> {
public:
    struct Limits {
        std::size_t perAddress = 64;  // the address's places (HttpFrontLimits::maxConnectionsPerAddress)
        // Each login's own places within its address: a browser opens up to six connections to a
        // host, and its live socket or two beside them.
        std::size_t ownPerLogin = 8;
        // Of the address's places, the last ones that no one holder may take: room for the
        // address's other browsers' new connections on their way to their own places.
        std::size_t keptForOthers = 16;
    };

    // Where one connection counts, given back when it ends (or moves). An empty place: the
    // connection counts in its address's places without a holder (its request not yet read).
    class Place {
    public:
        Place() = default;
        Place(Place&& other) noexcept { *this = std::move(other); }
        Place& operator=(Place&& other) noexcept;
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;
        ~Place() { release(); }
        explicit operator bool() const { return shares_ != nullptr; }
        // In its login's own places, not in the address's.
        bool own() const { return shares_ && own_; }
        void release();

    private:
        friend class ConnectionShares;
        std::shared_ptr<ConnectionShares> shares_;
        std::string key_; // the address, a NUL and the holder
        Poco::Net::IPAddress address_;
        bool own_ = false;
    };

    // Whom a connection's request counts against: a login (its own places first), or a part of
    // the address's callers without one, named in refusals by `label`. The key may hold a session's
    // token: never shown.
    struct Holder {
        std::string key;
        bool login = false;
        std::string label = "callers without a login";
    };

    static std::shared_ptr<ConnectionShares> create(Limits limits);

    // The place of a connection of `address` whose request comes from `holder`, which holds
    // `current` now: kept while it is where the connection belongs, otherwise given back and a new
    // one taken. An empty place and the reason in `refusal` when its holder holds its part of the
    // address's places.
    Place place(const Poco::Net::IPAddress& address, const Holder& holder, Place current, std::string& refusal);

    // Connections of the address held in their logins' own places (outside the address's).
    std::size_t ownAt(const Poco::Net::IPAddress& address) const;
    // Connections of the address's places held by the holder of `key`.
    std::size_t pooledBy(const Poco::Net::IPAddress& address, const std::string& key) const;
    const Limits& limits() const { return limits_; }

private:
    explicit ConnectionShares(Limits limits) : limits_(limits) {}
    void giveBack(const Place& place);
    void giveBackLocked(const Place& place); // mutex_ held

    const Limits limits_;
    mutable std::mutex mutex_;
    std::map<std::string, std::size_t> own_;        // by address and login
    std::map<std::string, std::size_t> pooled_;     // by address and holder
    std::map<Poco::Net::IPAddress, std::size_t> ownAt_;
};

} // namespace tvq
