#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace tvq {

// Who may write to the service's database now: many writers of one change each, or one
// transaction of many writes alone. A transaction (an import) holds the gate alone from its
// first write until it is committed or rolled back and what it changed in memory is taken
// back, so no other caller's write joins it or sees it half done; other writers wait for it,
// up to the gate's wait, and are then refused as busy without having changed anything. Readers
// do not wait here: the database serves them what is committed (a connection of their own).
//
// An HTTP worker waiting for a transaction gives its place among the workers back meanwhile
// (parkForCaller, the gate standing for a device); past the bound of such waits it is refused at
// once. A writer takes its share before any lock of its own (the value store's edit lock, the
// database's), so that a transaction waiting for the gate never waits for a writer that waits
// for the transaction. Shares and the sole hold are per thread and nest: the thread that holds
// the gate alone passes its own shares, and a thread with a share passes a second one.
class WriteGate {
public:
    static constexpr std::chrono::milliseconds kDefaultWait{20000};

    explicit WriteGate(std::chrono::milliseconds wait = kDefaultWait) : wait_(wait) {}
    WriteGate(const WriteGate&) = delete;
    WriteGate& operator=(const WriteGate&) = delete;

    // How long a writer waits for a transaction of another thread before it is refused.
    void setWait(std::chrono::milliseconds wait);
    // The service stops: writers waiting for a transaction are refused now, and those that would
    // wait for one later are refused at once. The transaction, and writers that need not wait, go on.
    void stopWaits();

    // One writer's turn; false when the gate's wait ran out (then nothing is held).
    class Share {
    public:
        explicit Share(WriteGate* gate); // no gate: granted at once
        // Only if granted at once: a caller that must not wait for a transaction (it tries later).
        struct AtOnce {};
        Share(WriteGate* gate, AtOnce);
        ~Share();
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        explicit operator bool() const { return granted_; }
        void release();

    private:
        WriteGate* gate_;
        bool granted_ = false;
    };

    // The gate alone for as long as it lives; waits for the shares of other threads to end.
    class Sole {
    public:
        explicit Sole(WriteGate& gate);
        ~Sole();
        Sole(const Sole&) = delete;
        Sole& operator=(const Sole&) = delete;

    private:
        WriteGate& gate_;
    };

    // Whether this thread holds the gate alone.
    bool heldAloneHere() const;
    // Whether this thread holds the gate alone or a share of it (it is writing).
    bool heldHere() const;
    // How many callers (writers, and readers that take a share) wait for a transaction now.
    std::size_t waitingCallers() const;

private:
    bool enterShare(bool waits = true);
    void leaveShare();
    // Shares of this thread on this gate.
    std::size_t& mySharesLocked();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::chrono::milliseconds wait_;
    std::size_t shares_ = 0;      // shares of all threads
    std::size_t waiting_ = 0;     // callers waiting for their share
    std::size_t soleWanted_ = 0;  // transactions waiting for the gate: new shares wait behind them
    std::thread::id soleOwner_{}; // the thread that holds it alone, if any
    std::size_t soleDepth_ = 0;
    bool stopped_ = false;
};

} // namespace tvq
