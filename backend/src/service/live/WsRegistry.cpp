#include "service/live/WsRegistry.h"

#include "core/FreeMemory.h"
#include "service/sessions/SessionAuth.h"

#include <algorithm>

namespace tvq {

// ---- Subscriber ----

namespace {

std::size_t costOf(const WsText& text)
{
    return WsSendBudget::kItemOverhead + text->text.size();
}

} // namespace

WsRegistry::Subscriber::Subscriber(std::unique_ptr<WsFrameSocket> socket, uint64_t id,
                                   std::shared_ptr<WsSendBudget> budget, std::string session)
    : socket_(std::move(socket)), id_(id), session_(std::move(session)),
      budget_(budget ? std::move(budget) : std::make_shared<WsSendBudget>())
{
    budget_->subscriberJoined();
    SessionAuth::liveSocketOpened(session_); // an open live socket keeps its login in use
}

WsRegistry::Subscriber::~Subscriber()
{
    leaveBudget();
    SessionAuth::liveSocketClosed(session_);
}

void WsRegistry::Subscriber::leaveBudget()
{
    if (counted_.exchange(false))
        budget_->subscriberLeft();
}

bool WsRegistry::Subscriber::enqueue(int flags, WsText text, bool direct)
{
    if (!alive_.load() || !socket_ || closing_.load())
        return false;
    bool wake = false;
    bool accepted = true;
    {
        std::lock_guard lock(queueMutex_);
        if (overflowed_)
            return false;
        auto& target = (open_ || direct) ? queue_ : held_;
        const std::size_t cost = costOf(text);
        if (overflowsWith(cost)) {
            wake = true;
            accepted = false;
        } else {
            wake = &target == &queue_;
            queuedBytes_ += cost;
            peakBytes_ = std::max(peakBytes_, queuedBytes_ + inFlightBytes_);
            target.push_back(Outgoing{flags, WsQueuedText(std::move(text), budget_.get())});
        }
    }
    if (!accepted)
        close(); // past its bound: ends a send that waits on the browser, too
    else if (wake)
        wakeOnce();
    return accepted;
}

bool WsRegistry::Subscriber::overflowsWith(std::size_t bytes)
{
    const std::size_t own = queuedBytes_ + inFlightBytes_ + bytes;
    if (queue_.size() + held_.size() + 1 > kMaxQueuedMessages)
        closeReason_ = "more than " + std::to_string(kMaxQueuedMessages) + " messages queued";
    else if (own > kMaxQueuedBytes)
        closeReason_ = "more than " + std::to_string(kMaxQueuedBytes) + " bytes queued";
    else if (!budget_->admits(own, bytes))
        closeReason_ = std::to_string(own) + " bytes queued, above its share of " + std::to_string(budget_->share()) +
                       " while all browsers together hold " + std::to_string(budget_->used()) + " of " +
                       std::to_string(budget_->limit());
    else
        return false;
    overflowed_ = true;
    queue_.clear();
    held_.clear();
    keyedAt_.clear();
    queuedBytes_ = 0;
    return true;
}

void WsRegistry::Subscriber::wakeOnce()
{
    if (!wakePending_.exchange(true))
        waker_.wake();
}

bool WsRegistry::Subscriber::enqueueBatch(const std::vector<const WsText*>& texts)
{
    if (!alive_.load() || !socket_ || closing_.load())
        return false;
    bool wake = false;
    bool accepted = true;
    {
        std::lock_guard lock(queueMutex_);
        if (overflowed_)
            return false;
        if (loginEnded_.load())
            return true; // nothing more for a browser whose login ended; its thread closes it
        auto& target = open_ ? queue_ : held_;
        for (const WsText* text : texts) {
            const std::string& key = (*text)->key;
            const bool keyed = open_ && !key.empty();
            if (keyed && queue_.size() >= kCoalesceFromMessages) {
                auto at = keyedAt_.find(key);
                if (at != keyedAt_.end()) {
                    // The index's key is a view of the waiting text, which goes now.
                    const std::size_t position = at->second;
                    keyedAt_.erase(at);
                    auto& waiting = queue_[position].payload;
                    queuedBytes_ = queuedBytes_ - waiting.cost() + costOf(*text);
                    waiting = WsQueuedText(*text, budget_.get());
                    keyedAt_.emplace(key, position);
                    continue;
                }
            }
            const std::size_t cost = costOf(*text);
            if (overflowsWith(cost)) {
                accepted = false;
                wake = true;
                break;
            }
            queuedBytes_ += cost;
            peakBytes_ = std::max(peakBytes_, queuedBytes_ + inFlightBytes_);
            target.push_back(Outgoing{WsFrameSocket::FrameText, WsQueuedText(*text, budget_.get())});
            if (keyed) {
                keyedAt_.erase(key);
                keyedAt_.emplace(key, queue_.size() - 1);
            }
            wake = wake || open_;
        }
    }
    if (!accepted)
        close(); // past its bound: ends a send that waits on the browser, too
    else if (wake)
        wakeOnce();
    return accepted;
}

bool WsRegistry::Subscriber::sendFrame(int opcode, const char* data, std::size_t length)
{
    return enqueue(WsFrameSocket::FrameFin | (opcode & WsFrameSocket::OpMask), makeWsText(std::string(data, length)),
                   true);
}

bool WsRegistry::Subscriber::sendText(const std::string& text)
{
    return enqueue(WsFrameSocket::FrameText, makeWsText(text), true);
}

bool WsRegistry::Subscriber::sendText(std::string&& text)
{
    return enqueue(WsFrameSocket::FrameText, makeWsText(std::move(text)), true);
}

bool WsRegistry::Subscriber::sendText(const WsText& text)
{
    return text && enqueue(WsFrameSocket::FrameText, text, true);
}

bool WsRegistry::Subscriber::takeQueued(std::deque<Outgoing>& out)
{
    wakePending_.store(false); // items queued from here on wake the thread again
    std::lock_guard lock(queueMutex_);
    if (overflowed_)
        return false;
    out.swap(queue_);
    queue_.clear();
    keyedAt_.clear();
    std::size_t held = 0;
    for (const auto& item : held_)
        held += item.payload.cost();
    inFlightBytes_ += queuedBytes_ - held;
    queuedBytes_ = held;
    return true;
}

void WsRegistry::Subscriber::written(std::deque<Outgoing>& batch)
{
    std::size_t bytes = 0;
    for (const auto& item : batch)
        bytes += item.payload.cost();
    batch.clear(); // the shared texts are let go before the count drops
    std::lock_guard lock(queueMutex_);
    inFlightBytes_ -= std::min(inFlightBytes_, bytes);
}

std::string WsRegistry::Subscriber::closeReason() const
{
    std::lock_guard lock(queueMutex_);
    return closeReason_;
}

std::size_t WsRegistry::Subscriber::peakBytes() const
{
    std::lock_guard lock(queueMutex_);
    return peakBytes_;
}

void WsRegistry::Subscriber::open()
{
    {
        std::lock_guard lock(queueMutex_);
        open_ = true;
        for (auto& item : held_)
            queue_.push_back(std::move(item));
        held_.clear();
    }
    waker_.wake();
}

void WsRegistry::Subscriber::endLogin(const std::string& why)
{
    {
        std::lock_guard lock(queueMutex_);
        if (loginEnded_.load())
            return;
        loginEndedWhy_ = why;
        loginEnded_.store(true);
    }
    waker_.wake();
}

std::string WsRegistry::Subscriber::loginEndedWhy() const
{
    if (!loginEnded_.load())
        return {};
    std::lock_guard lock(queueMutex_);
    return loginEndedWhy_;
}

void WsRegistry::Subscriber::close()
{
    if (closing_.exchange(true))
        return;
    waker_.wake();
    try {
        if (socket_)
            socket_->shutdown(); // ends a receive or send in progress on the connection thread
    } catch (...) {
    }
}

// ---- WsRegistry ----

WsRegistry::WsRegistry(Poco::Logger& logger, std::size_t sendBudgetBytes, std::shared_ptr<BrowserBound> browsers)
    : logger_(logger), budget_(std::make_shared<WsSendBudget>(sendBudgetBytes)),
      browsers_(browsers ? std::move(browsers) : BrowserBound::create()),
      dispatcher_([this] { dispatchLoop(); })
{
}

WsRegistry::~WsRegistry()
{
    stop();
}

WsRegistry::SubscriberPtr WsRegistry::add(std::unique_ptr<WsFrameSocket> socket, const std::string& session)
{
    auto subscriber = std::make_shared<Subscriber>(std::move(socket), nextId_.fetch_add(1), budget_, session);
    {
        std::lock_guard lock(mutex_);
        subscribers_.insert(subscriber);
        crowdLeft_.held(subscribers_.size());
    }
    try {
        logger_.information("ws: subscriber #" + std::to_string(subscriber->id()) + " connected");
    } catch (...) {
    }
    return subscriber;
}

void WsRegistry::remove(const SubscriberPtr& subscriber)
{
    if (!subscriber)
        return;
    bool release = false;
    {
        std::lock_guard lock(mutex_);
        if (subscribers_.erase(subscriber) > 0)
            release = crowdLeft_.held(subscribers_.size());
    }
    if (release)
        releaseFreeMemory();
    subscriber->alive_.store(false);
    subscriber->leaveBudget();
    try {
        const std::string reason = subscriber->closeReason();
        if (!reason.empty())
            logger_.warning("ws: subscriber #" + std::to_string(subscriber->id()) + " fell behind: " + reason);
        logger_.information("ws: subscriber #" + std::to_string(subscriber->id()) + " gone");
    } catch (...) {
    }
}

void WsRegistry::broadcast(const std::string& text)
{
    post(Pending{false, {}, makeWsText(text)});
}

void WsRegistry::broadcastLatest(const std::string& key, const std::string& text)
{
    post(Pending{false, {}, makeWsText(text, key)});
}

void WsRegistry::sendToTopic(const std::string& topic, const std::string& text)
{
    post(Pending{true, topic, makeWsText(text)});
}

void WsRegistry::post(Pending pending)
{
    {
        std::lock_guard lock(outboxMutex_);
        if (dispatcherStop_)
            return;
        outbox_.push_back(std::move(pending));
    }
    outboxReady_.notify_one();
}

void WsRegistry::dispatchLoop()
{
    std::unique_lock lock(outboxMutex_);
    for (;;) {
        outboxReady_.wait(lock, [this] { return dispatcherStop_ || !outbox_.empty(); });
        if (dispatcherStop_)
            return;
        std::deque<Pending> batch;
        batch.swap(outbox_);
        lock.unlock();
        try {
            fanOut(batch);
        } catch (...) {
        }
        lock.lock();
    }
}

void WsRegistry::fanOut(const std::deque<Pending>& batch)
{
    // Which texts each subscriber gets, worked out under the registry lock (topics live there).
    std::vector<std::pair<SubscriberPtr, std::vector<const WsText*>>> plan;
    {
        std::lock_guard lock(mutex_);
        plan.reserve(subscribers_.size());
        for (const auto& s : subscribers_) {
            std::vector<const WsText*> texts;
            for (const auto& p : batch)
                if (!p.toTopic || s->topics_.count(p.topic))
                    texts.push_back(&p.text);
            if (!texts.empty())
                plan.emplace_back(s, std::move(texts));
        }
    }
    std::vector<SubscriberPtr> failed;
    for (const auto& [s, texts] : plan)
        if (!s->enqueueBatch(texts))
            failed.push_back(s);
    if (failed.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        for (const auto& s : failed)
            subscribers_.erase(s);
    }
    // A dropped subscriber would silently miss every later update: close it so its
    // browser reconnects and starts again from fresh snapshots.
    for (const auto& s : failed)
        s->close();
}

void WsRegistry::endLogins(const std::string& session, const std::string& why)
{
    std::vector<SubscriberPtr> ended;
    {
        std::lock_guard lock(mutex_);
        for (const auto& s : subscribers_) {
            const std::string& own = s->session();
            if (!own.empty() && (session.empty() || own == session))
                ended.push_back(s);
        }
    }
    // They stay in the set until their threads end (so stop() still closes them), but take no
    // broadcast from here on.
    for (const auto& s : ended)
        s->endLogin(why);
}

bool WsRegistry::addTopic(const SubscriberPtr& subscriber, const std::string& topic)
{
    if (!subscriber)
        return false;
    std::lock_guard lock(mutex_);
    auto& topics = subscriber->topics_;
    if (topics.size() >= Subscriber::kMaxTopics && !topics.count(topic))
        return false;
    topics.insert(topic);
    return true;
}

void WsRegistry::removeTopic(const SubscriberPtr& subscriber, const std::string& topic)
{
    if (!subscriber)
        return;
    std::lock_guard lock(mutex_);
    subscriber->topics_.erase(topic);
}

std::size_t WsRegistry::size() const
{
    std::lock_guard lock(mutex_);
    return subscribers_.size();
}

void WsRegistry::reapFinished()
{
    // Caller holds threadMutex_.
    for (auto& t : takeFinished())
        t.join();
}

std::vector<std::thread> WsRegistry::takeFinished()
{
    // Caller holds threadMutex_.
    std::vector<std::thread> done;
    for (const auto id : finished_) {
        auto it = std::find_if(threads_.begin(), threads_.end(), [id](const std::thread& t) { return t.get_id() == id; });
        if (it != threads_.end()) {
            done.push_back(std::move(*it));
            threads_.erase(it);
        }
    }
    finished_.clear();
    return done;
}

bool WsRegistry::run(std::function<void()> connectionLoop)
{
    std::lock_guard lock(threadMutex_);
    if (stopping_.load())
        return false;
    reapFinished();
    threads_.emplace_back([this, loop = std::move(connectionLoop)] {
        // Held while this thread joins others: a thread being joined may let go of what could
        // be the registry's last reference, and must never be the one that stops it (stop()
        // would wait for the thread that joins it). Empty for a registry no shared pointer owns.
        const std::shared_ptr<WsRegistry> self = weak_from_this().lock();
        try {
            loop();
        } catch (...) {
        }
        // What the loop holds (its session, which may hold the last reference to this registry)
        // stays until the thread ends, after this registry is used for the last time here.
        // A thread that ended keeps its stack and its bookkeeping until it is joined: each
        // ending connection joins those that ended before it, so after a crowd of browsers
        // leaves at most one is left waiting for the next.
        std::vector<std::thread> ended;
        {
            std::lock_guard done(threadMutex_);
            if (self)
                ended = takeFinished();
            finished_.push_back(std::this_thread::get_id());
        }
        for (auto& t : ended)
            t.join();
    });
    return true;
}

void WsRegistry::stop()
{
    stopping_.store(true);
    {
        std::lock_guard lock(outboxMutex_);
        dispatcherStop_ = true;
        outbox_.clear();
    }
    outboxReady_.notify_all();
    if (dispatcher_.joinable()) {
        if (dispatcher_.get_id() == std::this_thread::get_id())
            dispatcher_.detach();
        else
            dispatcher_.join();
    }
    std::vector<SubscriberPtr> all;
    {
        std::lock_guard lock(mutex_);
        all.assign(subscribers_.begin(), subscribers_.end());
    }
    for (const auto& s : all)
        s->close();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(threadMutex_);
        threads.swap(threads_);
        finished_.clear();
    }
    for (auto& t : threads) {
        if (!t.joinable())
            continue;
        // The last owner may let go of the registry on a connection thread itself.
        if (t.get_id() == std::this_thread::get_id())
            t.detach();
        else
            t.join();
    }
}

} // namespace tvq
