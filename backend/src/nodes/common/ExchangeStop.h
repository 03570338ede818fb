#pragma once
#include <Poco/Exception.h>
#include <Poco/Net/StreamSocket.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

namespace tvq::nodes {

// What a device exchange ended by a stop throws: "Exchange stopped: <why>".
POCO_DECLARE_EXCEPTION(, ExchangeStoppedException, Poco::IOException)

struct ExchangeSlot;

// Lets a stop end device exchanges in progress at once, so no thread that made one (an HTTP
// worker, the rule dispatch) keeps waiting on a device while the node or the service stops.
// An exchange registers its socket for as long as it runs (Scope); stopAll() shuts those
// sockets down, so a read or write waiting on one returns at once, and the exchange, seeing
// stopped(), ends with ExchangeStoppedException. Exchanges started after a stopAll() run as
// usual. One per node; at shut-down endEverywhere() ends every owner's exchanges and every
// exchange that starts later.
class ExchangeStop {
public:
    ExchangeStop();
    ~ExchangeStop();

    ExchangeStop(const ExchangeStop&) = delete;
    ExchangeStop& operator=(const ExchangeStop&) = delete;

    // Taken before an exchange connects: a stopAll() between this and its Scope ends it too.
    uint64_t epoch() const { return epoch_.load(); }
    void stopAll();

    // Shut-down: every exchange in progress ends now, and every later one as soon as it starts.
    static void endEverywhere();
    static bool endedEverywhere();

    // One exchange's registration, from its connected socket until it is done with it. The
    // socket must outlive the scope (close it after the scope ends).
    class Scope {
    public:
        Scope(ExchangeStop& owner, uint64_t epoch, const Poco::Net::StreamSocket& socket);
        ~Scope();

        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        bool stopped() const;
        // Throws ExchangeStoppedException when the exchange was stopped.
        void throwIfStopped() const;

    private:
        ExchangeStop& owner_;
        std::shared_ptr<ExchangeSlot> slot_;
        std::list<std::shared_ptr<ExchangeSlot>>::iterator entry_;
    };

private:
    friend class Scope;
    void stopLocked();

    std::mutex mutex_;
    std::list<std::shared_ptr<ExchangeSlot>> slots_;
    std::atomic<uint64_t> epoch_{0};
};

} // namespace tvq::nodes
