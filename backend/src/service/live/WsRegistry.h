#pragma once
#include "core/CrowdLeft.h"
#include "nodes/common/SocketWaker.h"
#include "service/live/BrowserBound.h"
#include "poco-ws-fix/WsFrameSocket.h"
#include "service/live/WsSendBudget.h"
#include "service/live/WsSharedText.h"

#include <Poco/Logger.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tvq {

// The one registry of connected browsers. Everything pushed to browsers goes through it.
//
// Sending never blocks the caller: each subscriber has a bounded outgoing queue that its
// own connection thread drains (WsSession), so a browser that stops reading holds up
// neither the thread that raised an event nor the other browsers. A subscriber whose
// queue overflows, that holds more than its share of the send budget of all browsers
// together (WsSendBudget) while that is spent, or whose send fails, is closed and dropped
// with the reason logged; its browser reconnects and gets fresh snapshots. What a
// subscriber holds counts until it is written out. Messages to one subscriber keep their
// order; a text for many subscribers is one shared buffer.
//
// The registry also owns the connection threads, so they do not occupy HTTP workers;
// stop() closes every connection and joins them.
class WsRegistry : public std::enable_shared_from_this<WsRegistry> {
public:
    class Subscriber {
    public:
        // Bounds of the outgoing queue; one more message closes the subscriber.
        static constexpr std::size_t kMaxQueuedMessages = 16384;
        static constexpr std::size_t kMaxQueuedBytes = 64u * 1024 * 1024;
        // From this many queued messages on, a keyed broadcast (the latest state of one thing,
        // such as a store entry) replaces the one of the same key still waiting in the queue:
        // a browser that reads slower than the service changes gets the latest state of each
        // entry instead of falling behind until its queue overflows and it is closed. Below
        // it every message goes out, so a quick reader, whose connection thread takes the whole
        // queue at each wake-up, still sees each change. Kept small: every browser of a crowd
        // that stopped reading holds this many items, whatever the budget says.
        static constexpr std::size_t kCoalesceFromMessages = 64;
        // DHD level topics one connection may follow: a screen shows the meters of one
        // console at a time, so 16 leaves room for several open views and panels.
        static constexpr std::size_t kMaxTopics = 16;

        Subscriber(std::unique_ptr<WsFrameSocket> socket, uint64_t id, std::shared_ptr<WsSendBudget> budget,
                   std::string session = {});
        ~Subscriber();

        // Queues one final frame with the given opcode; false when the subscriber is not
        // alive, has no socket, or its queue just overflowed.
        bool sendFrame(int opcode, const char* data, std::size_t length);
        bool sendText(const std::string& text);
        bool sendText(std::string&& text); // takes a large snapshot without a copy
        bool sendText(const WsText& text); // a text shared with other subscribers

        uint64_t id() const { return id_; }
        bool alive() const { return alive_.load(); }
        // The login session the browser presented when it connected; empty for one that needs
        // none (loopback, a trusted proxy).
        const std::string& session() const { return session_; }
        // Its login ended: the connection thread sends nothing more of what is queued, closes with
        // WsRegistry::kLoginEndedCode and the reason, and ends. Any thread.
        void endLogin(const std::string& why);
        // The reason given to endLogin; empty while the login lasts.
        std::string loginEndedWhy() const;

        // ---- used by the connection thread ----
        struct Outgoing {
            int flags = 0;
            WsQueuedText payload;
        };
        // Takes everything queued; false once the queue overflowed. What is taken still
        // counts against the bounds until written(): a browser that does not read holds it.
        bool takeQueued(std::deque<Outgoing>& out);
        // The batch taken last is written out (or given up): frees it and its count.
        void written(std::deque<Outgoing>& batch);
        // Why the subscriber was closed for falling behind; empty otherwise.
        std::string closeReason() const;
        // The most bytes it ever held at once.
        std::size_t peakBytes() const;
        WsFrameSocket& socket() { return *socket_; }
        SocketWaker& waker() { return waker_; }
        // Lets broadcasts through: until then they wait behind the welcome and snapshots.
        void open();
        // Ends the connection from any thread: the connection thread sees it at once.
        void close();
        bool closing() const { return closing_.load(); }

    private:
        friend class WsRegistry;

        std::unordered_set<std::string> topics_; // guarded by the registry lock
        std::unique_ptr<WsFrameSocket> socket_;
        std::atomic<bool> alive_{true};
        std::atomic<bool> closing_{false};
        std::atomic<bool> wakePending_{false};
        std::atomic<bool> loginEnded_{false};
        const uint64_t id_;
        const std::string session_;
        SocketWaker waker_;
        // Before the queues: their items refund it when they go.
        const std::shared_ptr<WsSendBudget> budget_;
        std::atomic<bool> counted_{true}; // in the budget's number of subscribers

        mutable std::mutex queueMutex_;
        std::deque<Outgoing> queue_;
        std::deque<Outgoing> held_; // broadcasts that arrived before open()
        std::size_t queuedBytes_ = 0;   // in queue_ and held_
        std::size_t inFlightBytes_ = 0; // taken by the connection thread, not yet written
        std::size_t peakBytes_ = 0;
        bool open_ = false;
        bool overflowed_ = false;
        std::string closeReason_;
        std::string loginEndedWhy_;
        // Key -> position in queue_ of the keyed message still waiting there. The key is a view
        // of the waiting text's own key: no copy per subscriber.
        std::unordered_map<std::string_view, std::size_t> keyedAt_;

        bool enqueue(int flags, WsText text, bool direct);
        // Queues a batch of broadcast texts with one lock and at most one wake.
        bool enqueueBatch(const std::vector<const WsText*>& texts);
        // With queueMutex_ held: whether one more message of `bytes` passes a queue bound or
        // the subscriber's share of the budget; if so the subscriber is marked overflowed, the
        // reason kept and what it had queued is dropped.
        bool overflowsWith(std::size_t bytes);
        void leaveBudget();
        // The connection thread takes the whole queue per wake-up: one wake per batch.
        void wakeOnce();
    };
    using SubscriberPtr = std::shared_ptr<Subscriber>;

    // Free memory goes back to the system once half of the connections since the last time
    // left, when at least this many were open: a few browsers coming and going hold little.
    static constexpr std::size_t kReleaseAfterLeaving = 16;

    explicit WsRegistry(Poco::Logger& logger, std::size_t sendBudgetBytes = WsSendBudget::kDefaultBytes,
                        std::shared_ptr<BrowserBound> browsers = BrowserBound::create());
    ~WsRegistry();

    WsRegistry(const WsRegistry&) = delete;
    WsRegistry& operator=(const WsRegistry&) = delete;

    // Registers a new subscriber (alive, no topics) for a browser that presented the login
    // `session` (empty: none). Broadcasts are held for it until Subscriber::open(), so the
    // caller's welcome and snapshots come first.
    SubscriberPtr add(std::unique_ptr<WsFrameSocket> socket, const std::string& session = {});

    // The close code a browser gets when its login ended; the reason is "login ended: " and why.
    static constexpr int kLoginEndedCode = 4401;
    // Ends the connections of a login that ended: those that presented `session`, or, for an
    // empty one, every connection that presented any. They get nothing more and are closed with
    // kLoginEndedCode within moments; the others stay.
    void endLogins(const std::string& session, const std::string& why);
    // Erases it from the set, marks it not alive and logs "gone", after the reason when it
    // was closed for falling behind. Null is ignored.
    void remove(const SubscriberPtr& subscriber);

    // Queues the text as one final text frame to every subscriber (or those with the
    // topic); a subscriber whose queue refuses it is erased and closed. The caller only
    // appends to the registry's outbox: the fan-out runs on the registry's dispatcher
    // thread, in order, a batch at a time.
    void broadcast(const std::string& text);
    // The same for a message that carries the whole latest state of `key`: a subscriber that
    // has fallen behind gets only the newest one of a key (Subscriber::kCoalesceFromMessages).
    void broadcastLatest(const std::string& key, const std::string& text);
    void sendToTopic(const std::string& topic, const std::string& text);
    // False when the subscriber already follows Subscriber::kMaxTopics other topics.
    bool addTopic(const SubscriberPtr& subscriber, const std::string& topic);
    void removeTopic(const SubscriberPtr& subscriber, const std::string& topic);

    // How long a browser may take over one message, from its first byte to its last, frames
    // and control frames between them included: 60 s, in which even the largest message
    // (WsSession::kMaxMessage, 1 MiB) arrives over a link of 140 kbit/s, and the app's own
    // messages (a few KB) over far slower ones. A browser that trickles a message slower is cut,
    // so it cannot hold its connection thread, which also writes what the browser is sent.
    static constexpr std::chrono::milliseconds kMessageDeadline{60000};
    std::chrono::milliseconds messageDeadline() const { return messageDeadline_.load(); }
    void setMessageDeadline(std::chrono::milliseconds deadline) { messageDeadline_.store(deadline); }

    std::size_t size() const;
    const WsSendBudget& sendBudget() const { return *budget_; }
    // All connections together, claimed before a connection is accepted.
    BrowserBound& browsers() { return *browsers_; }

    // Runs a connection's loop on a thread of its own, joined by stop(). False when the
    // registry is stopping (the connection is not run).
    bool run(std::function<void()> connectionLoop);
    // Closes every connection and joins every connection thread. Idempotent.
    void stop();
    bool stopping() const { return stopping_.load(); }

private:
    struct Pending {
        bool toTopic = false;
        std::string topic;
        WsText text; // with its key for broadcastLatest
    };

    void post(Pending pending);
    void dispatchLoop();
    void fanOut(const std::deque<Pending>& batch);
    void reapFinished();
    std::vector<std::thread> takeFinished();

    Poco::Logger& logger_;
    const std::shared_ptr<WsSendBudget> budget_;
    const std::shared_ptr<BrowserBound> browsers_;
    mutable std::mutex mutex_;
    std::set<SubscriberPtr> subscribers_;
    CrowdLeft crowdLeft_{kReleaseAfterLeaving};
    std::atomic<uint64_t> nextId_{1};
    std::atomic<std::chrono::milliseconds> messageDeadline_{kMessageDeadline};

    std::mutex threadMutex_;
    std::vector<std::thread> threads_;
    std::vector<std::thread::id> finished_;
    std::atomic<bool> stopping_{false};

    std::mutex outboxMutex_;
    std::condition_variable outboxReady_;
    std::deque<Pending> outbox_;
    bool dispatcherStop_ = false;
    std::thread dispatcher_;
};

} // namespace tvq
