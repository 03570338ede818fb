/*
 * Watched parameters live in a table and outgoing work in a queue, and one worker moves both over
 * the connection. Callers change the table, queue requests and return; the worker takes the queue
 * in batches, sends it, then reads and passes decoded values through the table to the callbacks.
 * The table is the lasting record: each connection queues its subscriptions again from it.
 * Requests still queued when the link drops stay there for the next connection. Where both mutexes
 * are held, the table's is taken first.
 */
#include "nodes/console/EmberPlusSubscription.h"

#include "nodes/console/EmberConnect.h"

#include "nodes/common/NodeThread.h"
#include "nodes/common/SocketClose.h"
#include "nodes/console/ember/GlowReader.h"
#include "nodes/console/ember/S101.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/StreamSocket.h>

#include <chrono>

namespace tvq::nodes {

using ember::OidPath;
using Clock = std::chrono::steady_clock;

namespace {
constexpr auto kKeepAliveInterval = std::chrono::seconds(5);
}

// No thread or socket exists until start(); requests made earlier wait in the queue.
EmberPlusSubscription::EmberPlusSubscription(std::string nodeId, std::string host, uint16_t port, Poco::Logger* logger,
                                             LinkCallback link)
    : nodeId_(std::move(nodeId)), host_(std::move(host)), port_(port), logger_(logger), link_(std::move(link)) {}

// The last reference may be released on the worker itself, for example inside a callback. A thread
// cannot join itself, and destroying a joinable std::thread terminates the process, so in that
// case the thread is detached instead.
EmberPlusSubscription::~EmberPlusSubscription() {
    if (worker_.joinable() && worker_.get_id() == std::this_thread::get_id()) {
        running_ = false;
        worker_.detach();
        return;
    }
    if (running_ || worker_.joinable()) stop();
}

// The exchange makes a second start() on a running object do nothing, even when two threads call
// it at once.
void EmberPlusSubscription::start() {
    if (running_.exchange(true)) return;
    if (worker_.joinable()) worker_.join();  // a worker left after a stop from its own thread
    worker_ = startNodeThread(nodeId_, [this] { runLoop(); });
}

// The flag is cleared before the wake, so a worker roused from its wait sees it and leaves its
// loop. Called on the worker, this skips the join and leaves the thread joinable for a later
// start() to collect. The table is kept, so a restart subscribes the same paths again.
void EmberPlusSubscription::stop() {
    running_ = false;
    waker_.wake();
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) {
        try {
            worker_.join();
        } catch (...) {
        }
    }
    // Cleared after the join, because a worker whose send fails while stopping still puts its
    // unsent requests back.
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.clear();
}

std::size_t EmberPlusSubscription::queuedRequests() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return queue_.size();
}

void EmberPlusSubscription::appendBounded(std::vector<Request> requests) {
    {
        // A full queue gives up its oldest requests rather than blocking the caller. A dropped
        // subscribe is still in the table and goes out at the next reconnect; a dropped set is
        // gone.
        std::lock_guard<std::mutex> lock(queueMutex_);
        while (queue_.size() >= kQueueBound) queue_.pop_front();
        for (Request& r : requests) queue_.push_back(std::move(r));
    }
    waker_.wake();
}

void EmberPlusSubscription::requeueUnsent(std::deque<Request>& queue, std::vector<Request> unsent) {
    // Pushing to the front from last to first keeps the order: unsent a, b before a queue of c
    // gives a, b, c. The caller holds the mutex that guards the queue.
    for (auto it = unsent.rbegin(); it != unsent.rend(); ++it) queue.push_front(std::move(*it));
    while (queue.size() > kQueueBound) queue.pop_front();
}

bool EmberPlusSubscription::subscribe(const OidPath& oidPath, std::string reportedPath, Callback callback) {
    if (oidPath.empty()) return false;
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        // The key is the path's text form, which must match the text that collectParameterValues
        // produces, or deliver() finds no entry. Subscribing a path again replaces its callback
        // and reported path.
        Entry& entry = table_[ember::formatOidPath(oidPath)];
        entry.oidPath = oidPath;
        entry.reportedPath = std::move(reportedPath);
        entry.callback = std::move(callback);
        entry.lastValue.clear();
        // Forgetting the last value lets a new subscriber receive the first value that arrives,
        // even if it is an empty string or equals the one its predecessor got.
        entry.hasLastValue = false;
    }
    std::vector<Request> requests(2);
    requests[0].kind = Request::Subscribe;
    requests[0].path = oidPath;
    // The parent's directory lists the parameter with its current value, so the subscriber need
    // not wait for the next change.
    requests[1].kind = Request::GetDirectory;
    requests[1].path = ember::parentPath(oidPath);
    appendBounded(std::move(requests));
    return true;
}

bool EmberPlusSubscription::unsubscribe(const OidPath& oidPath) {
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        // The entry goes first, so values that arrive before the provider handles the request find
        // no subscriber. A path that is not watched sends nothing.
        if (table_.erase(ember::formatOidPath(oidPath)) == 0) return false;
    }
    std::vector<Request> requests(1);
    requests[0].kind = Request::Unsubscribe;
    requests[0].path = oidPath;
    appendBounded(std::move(requests));
    return true;
}

bool EmberPlusSubscription::sendSet(const OidPath& oidPath, const std::string& typeText, const std::string& valueText) {
    if (oidPath.empty()) return false;
    std::vector<Request> requests(1);
    try {
        // The frame is built on the caller's thread, so a value that does not fit is refused in
        // the return value. True means only that the set was queued, not that the device took it.
        requests[0].raw = ember::buildSetFrame(oidPath, typeText, valueText);
    } catch (const ember::EmberValueError& e) {
        if (logger_)
            logger_->warning("Ember+ set refused for " + ember::formatOidPath(oidPath) + " (" + typeText +
                             "): " + e.what());
        return false;
    } catch (const Poco::Exception& e) {
        if (logger_) logger_->error("Ember+ buildSetFrame: " + e.displayText());
        return false;
    } catch (...) {
        if (logger_) logger_->error("Ember+ buildSetFrame: unknown error");
        return false;
    }
    appendBounded(std::move(requests));
    return true;
}

void EmberPlusSubscription::handleElement(const ember::GlowElement& root) {
    std::vector<std::pair<std::string, std::string>> values;
    ember::collectParameterValues(root, {}, values);
    for (const auto& [path, value] : values) deliver(path, value);
}

void EmberPlusSubscription::deliver(const std::string& path, const std::string& value) {
    Callback callback;
    std::string reported;
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        auto it = table_.find(path);
        if (it == table_.end()) return;
        Entry& entry = it->second;
        // Directory answers and resubscriptions repeat known values; only a difference from the
        // last one is passed on. The memory outlasts a reconnect, so an unchanged parameter stays
        // quiet then.
        if (entry.hasLastValue && entry.lastValue == value) return;
        entry.lastValue = value;
        entry.hasLastValue = true;
        // The callback is copied and called after the lock is released, so it can itself subscribe
        // or unsubscribe without deadlock. A call already past this point can still arrive just
        // after an unsubscribe.
        callback = entry.callback;
        reported = entry.reportedPath;
    }
    if (!callback) return;
    try {
        callback(reported, value);
    } catch (...) {
    }
}

void EmberPlusSubscription::reportLink(bool up, const std::string& reason) {
    // Once a stop has begun, link changes are no longer reported.
    if (!link_ || !running_) return;
    try {
        link_(up, reason);
    } catch (...) {
    }
}

void EmberPlusSubscription::pauseBeforeReconnect() {
    // Three seconds in 30 slices of 100 ms, so a stop is noticed within about one slice.
    for (int i = 0; i < 30 && running_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void EmberPlusSubscription::runLoop() {
    while (running_) {
        runConnection();
        pauseBeforeReconnect();
    }
}

namespace {

std::vector<uint8_t> frameOf(const EmberPlusSubscription::Request& r) {
    switch (r.kind) {
    case EmberPlusSubscription::Request::Raw: return r.raw;
    case EmberPlusSubscription::Request::Subscribe: return ember::buildCommandFrame(r.path, ember::glow::Subscribe);
    case EmberPlusSubscription::Request::Unsubscribe: return ember::buildCommandFrame(r.path, ember::glow::Unsubscribe);
    case EmberPlusSubscription::Request::GetDirectory: return ember::buildCommandFrame(r.path, ember::glow::GetDirectory);
    // An unknown kind gives an empty frame, which the send loop skips.
    default: return {};
    }
}

} // namespace

void EmberPlusSubscription::runConnection() {
    // Reader and decoder are made anew for each connection, so a frame cut off by a lost link
    // cannot mix with the bytes of the next one.
    ember::GlowReader reader([this](ember::GlowElement&& root) {
        try {
            handleElement(root);
        } catch (...) {
        }
    });
    ember::S101Decoder decoder;
    Poco::Net::StreamSocket socket;
    try {
        socket = connectEmberSocket(host_, port_);
        socket.setReceiveTimeout(Poco::Timespan(1, 0));
        {
            // Every watched path is queued again, since the provider's subscriptions do not
            // outlast the connection. These requests go behind those already waiting.
            std::lock_guard<std::mutex> tableLock(tableMutex_);
            std::lock_guard<std::mutex> queueLock(queueMutex_);
            for (const auto& [key, entry] : table_) {
                Request sub;
                sub.kind = Request::Subscribe;
                sub.path = entry.oidPath;
                Request dir;
                dir.kind = Request::GetDirectory;
                dir.path = ember::parentPath(entry.oidPath);
                queue_.push_back(std::move(sub));
                queue_.push_back(std::move(dir));
            }
        }
        if (logger_) logger_->information("Ember+ subscribe live: " + host_ + ":" + std::to_string(port_));
    } catch (const Poco::Exception& e) {
        if (logger_) logger_->warning("Ember+ subscribe connect failed: " + e.displayText());
        reportLink(false, e.displayText());
        return;
    } catch (...) {
        reportLink(false, "connect failed");
        return;
    }
    reportLink(true, {});

    std::string lostReason;
    auto lastSend = Clock::now();
    uint8_t buffer[4096];
    while (running_ && lostReason.empty()) {
        std::vector<Request> batch;
        {
            // The whole queue is moved out under the lock and sent without it, so callers can go
            // on queuing during a slow send.
            std::lock_guard<std::mutex> lock(queueMutex_);
            batch.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
            queue_.clear();
        }
        for (std::size_t i = 0; i < batch.size(); ++i) {
            try {
                const std::vector<uint8_t> frame = frameOf(batch[i]);
                if (frame.empty()) continue;
                sendAllBytes(socket, frame);
                lastSend = Clock::now();
            } catch (const Poco::Exception& e) {
                std::lock_guard<std::mutex> lock(queueMutex_);
                // The failed request goes back too: if sending fails at index 2 of 5, requests 2,
                // 3 and 4 return to the head, before those queued meanwhile. The frame was a copy,
                // so request i is still whole.
                requeueUnsent(queue_, std::vector<Request>(std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(i)),
                                                           std::make_move_iterator(batch.end())));
                lostReason = "send failed: " + e.displayText();
                break;
            } catch (...) {
                // a request that cannot be built is dropped; the others go on
            }
        }
        if (!lostReason.empty()) break;
        try {
            // Sent requests also count as traffic, so a keep-alive goes out only after five
            // seconds without one. The wait below lasts at most a second, which keeps this check
            // regular.
            if (Clock::now() - lastSend >= kKeepAliveInterval) {
                lastSend = Clock::now();
                sendAllBytes(socket, ember::encodeKeepAliveRequest());
            }
            // A wait that ends without data leads back to the top, where new requests are taken
            // and the running flag is checked.
            if (!waitReadable(waker_, socket, Poco::Timespan(1, 0))) continue;
            const int n = socket.receiveBytes(buffer, sizeof buffer);
            // Zero bytes from a readable socket means the peer closed its side.
            if (n <= 0) {
                lostReason = "connection closed by the provider";
                break;
            }
            // A read may hold part of a message or several; the decoder keeps the pieces and hands
            // on whole messages. Keep-alive answers are sent from here, on the worker, so the
            // socket needs no lock.
            decoder.feed(buffer, static_cast<std::size_t>(n), [&](const uint8_t* message, std::size_t size) {
                ember::handleS101Message(message, size, reader, [&] {
                    sendAllBytes(socket, ember::encodeKeepAliveResponse());
                });
            });
        } catch (const Poco::TimeoutException&) {
            continue;
        } catch (const Poco::Exception& e) {
            lostReason = e.displayText();
        } catch (const std::exception& e) {
            lostReason = e.what();
        } catch (...) {
            lostReason = "unknown error";
        }
    }
    closeQuietly(socket);
    // An end caused by stop() is neither logged nor reported as a loss.
    if (!lostReason.empty() && running_) {
        if (logger_) logger_->warning("Ember+ live connection to " + host_ + ":" + std::to_string(port_) + " lost: " + lostReason);
        reportLink(false, lostReason);
    }
}

} // namespace tvq::nodes
