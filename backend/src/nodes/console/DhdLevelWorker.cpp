/*
 * Keeps one WebSocket to the core on a thread of its own. Each pass of serveOnce logs in, reads
 * the levels, subscribes and hands the socket to liveLoop, which stays until running_ is cleared
 * or the connection ends; run then starts the next pass. Snapshot and pushes both go through
 * store, which updates levels_ under mutex_ and calls the listeners only after releasing it.
 * running_ is how stop reaches the thread, so it is looked at between waits.
 */
#include "nodes/console/DhdLevelWorker.h"

#include "nodes/common/NodeThread.h"
#include "nodes/common/RetryPause.h"
#include "nodes/common/WebSocketClose.h"
#include "nodes/common/WsJsonExchange.h"
#include "nodes/common/WsMessageBuffer.h"
#include "nodes/console/DhdRequests.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>

#include <chrono>
#include <memory>
#include <vector>

namespace tvq::nodes {

namespace {

constexpr int kNoLevelMeters = 1203;
const char* const kLevelsPath = "/audio/levels";

// What a listener throws is dropped here, so that it neither keeps the text from the listeners
// after it nor reaches the code that serves the connection.
void callQuietly(const DhdLevelWorker::Listener& listener, const std::string& text) {
    try {
        listener(text);
    } catch (...) {
    }
}

} // namespace

DhdLevelWorker::DhdLevelWorker(std::string nodeId, std::string host, uint16_t port, std::string token,
                               Poco::Logger* logger)
    : nodeId_(std::move(nodeId)), host_(std::move(host)), port_(port), token_(std::move(token)), logger_(logger),
      levels_("DHD level channels", CapLimits{kMaxChannels}, logger) {}

DhdLevelWorker::~DhdLevelWorker() {
    if (running_.load()) stop();
    // stop joins only if running_ was still set. When the flag was cleared on the worker thread
    // itself, the thread is still joinable here, and destroying a joinable std::thread ends the
    // process.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void DhdLevelWorker::start() {
    // running_ stays set when run ends because the core has no meters, so a further start does
    // nothing until stop has cleared it.
    if (running_.exchange(true)) return;
    // Assigning over a joinable std::thread calls std::terminate, even if its function has
    // returned.
    if (thread_.joinable()) thread_.join();
    thread_ = startNodeThread(nodeId_, [this] { run(); });
}

void DhdLevelWorker::stop() {
    running_.store(false);
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
    try {
        thread_.join();
    } catch (...) {
    }
}

void DhdLevelWorker::addListener(Listener listener) {
    if (!listener) return;
    std::map<int, ChannelLevel> known;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Registering and copying under one lock leaves no gap: a level stored later is notified,
        // one stored earlier is in the copy. A level stored just before may arrive both ways.
        listeners_.emplace(nextListener_++, listener);
        known = levels_.items();
    }
    for (const auto& [channel, level] : known) callQuietly(listener, formatLevelJson(channel, level));
}

std::size_t DhdLevelWorker::listenerCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return listeners_.size();
}

void DhdLevelWorker::notifyListeners(const std::string& text) {
    std::vector<Listener> listeners;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        listeners.reserve(listeners_.size());
        // The calls work on a copy, so a listener may itself call addListener or listenerCount;
        // mutex_ is not recursive and would deadlock if it were still held.
        for (const auto& [number, listener] : listeners_) listeners.push_back(listener);
    }
    for (const auto& listener : listeners) callQuietly(listener, text);
}

void DhdLevelWorker::store(int channel, const ChannelLevel& level) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        levels_.put(channel, level);
    }
    notifyListeners(formatLevelJson(channel, level));
}

void DhdLevelWorker::pause() { pauseWhileRunning(running_); }

void DhdLevelWorker::run() {
    WsMessageBuffer buffer;
    while (running_.load()) {
        if (!serveOnce(buffer)) return;
    }
}

bool DhdLevelWorker::serveOnce(WsMessageBuffer& buffer) {
    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    std::unique_ptr<WsFrameSocket> socket;
    try {
        // The 1 s receive timeout sets how soon liveLoop gets back to looking at running_. It also
        // applies to the three replies below.
        socket = connectDhdWebSocket(host_, port_, session, Poco::Timespan(1, 0));

        sendJson(*socket, dhdAuthRequest(1, token_));
        // The buffer belongs to run and outlives the connection; text left from the previous one
        // must not run into the first reply.
        buffer.message.clear();
        if (!isSuccessReply(receiveJson(buffer, *socket, false))) {
            logger_->error("DHD subscribe auth rejected");
            throw Poco::Exception("auth rejected");
        }

        sendJson(*socket, dhdRequest(2, "get", kLevelsPath));
        const Poco::JSON::Object::Ptr snapshot = receiveJson(buffer, *socket, false);
        // A failed read with another code than 1203 is not fatal: the subscription goes ahead and
        // the levels come from the pushes alone.
        if (isSuccessReply(snapshot)) {
            takeSnapshot(snapshot);
        } else if (replyErrorCode(snapshot) == kNoLevelMeters) {
            logger_->information("DHD level meters: " + host_ + ":" + std::to_string(port_) +
                                 " has no /audio/levels (error 1203) - not a DHD core? "
                                 "The level meters stay off for this node.");
            return false;
        }

        sendJson(*socket, dhdRequest(3, "subscribe", kLevelsPath));
        if (!isSuccessReply(receiveJson(buffer, *socket, false))) {
            logger_->error("DHD subscribe(/audio/levels) rejected");
            throw Poco::Exception("subscribe rejected");
        }
        logger_->information("DHD level-subscribe live: " + host_ + ":" + std::to_string(port_));
    } catch (const Poco::Exception& e) {
        logger_->warning("DHD subscribe connect failed: " + e.displayText());
        pause();
        return true;
    } catch (...) {
        pause();
        return true;
    }

    liveLoop(*socket, buffer);
    sendNormalClosure(*socket);
    // Also waits after a connection that worked, so a core that closes each one soon is not called
    // again at once.
    pause();
    return true;
}

void DhdLevelWorker::takeSnapshot(const Poco::JSON::Object::Ptr& reply) {
    Poco::JSON::Object::Ptr levels;
    // extract throws when the held type differs, so a payload of another type is left as null and
    // yields no channels.
    if (reply->has("payload") && reply->get("payload").type() == typeid(Poco::JSON::Object::Ptr))
        levels = reply->get("payload").extract<Poco::JSON::Object::Ptr>();
    // Fields absent from the snapshot take these defaults, not values known from an earlier
    // connection: {"_left": -20} gives left -20, right -125 and mode "PPM".
    ChannelLevel start;
    start.mode = "PPM";
    for (const auto& [channel, value] : levelChannels(levels)) store(channel, readChannel(value, start));
}

void DhdLevelWorker::liveLoop(WsFrameSocket& socket, WsMessageBuffer& buffer) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kPingEvery = std::chrono::seconds(20);
    auto nextPing = Clock::now() + kPingEvery;
    while (running_.load()) {
        try {
            if (Clock::now() >= nextPing) {
                // Moved on before sending, so a ping that throws is not tried again on the very
                // next round.
                nextPing = Clock::now() + kPingEvery;
                socket.sendFrame("", 0, WsFrameSocket::FrameFin | WsFrameSocket::OpPing);
            }
            const Poco::JSON::Object::Ptr message = receiveJson(buffer, socket, false);
            if (message.isNull()) return;
            for (const auto& [channel, value] : levelChannels(levelsOfUpdate(message))) {
                ChannelLevel start;
                {
                    // A push may carry only the changed fields, so the rest comes from the stored
                    // level. Only this thread writes levels_, so nothing changes between this
                    // lookup and store. The lock ends first because store takes it again. A
                    // channel not kept starts from the ChannelLevel defaults, with an empty mode.
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (const ChannelLevel* known = levels_.find(channel)) start = *known;
                }
                store(channel, readChannel(value, start));
            }
        } catch (...) {
            // A timeout or one malformed message leaves the connection fine.
            if (receiveErrorKeepsConnection()) continue;
            // Leads back to serveOnce, which closes this socket and pauses before run connects
            // again.
            return;
        }
    }
}

} // namespace tvq::nodes
