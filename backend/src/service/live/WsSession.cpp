#include "service/live/WsSession.h"

#include "core/NodeManager.h"
#include "core/OutsideJson.h"
#include "core/QuietLog.h"
#include "core/FreeMemory.h"
#include "facility/MonitorService.h"
#include "nodes/common/WsJsonExchange.h"
#include "service/live/DhdLevelBridge.h"
#include "poco-ws-fix/WsFrameBuffer.h"
#include "service/JsonFields.h"
#include "service/sessions/SessionAuth.h"
#include "service/live/WsClientFrames.h"
#include "service/live/WsMonitorSignals.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>

namespace tvq {

namespace {

std::string compact(const Poco::JSON::Object& object)
{
    std::ostringstream out;
    object.stringify(out);
    return out.str();
}

// 60 for 60000 ms, 0.5 for 500 ms.
std::string secondsText(std::chrono::milliseconds span)
{
    std::ostringstream out;
    out << span.count() / 1000.0;
    return out.str();
}

// Takes what has come of the next frame without waiting for the rest: -1 while the frame is not
// whole. So a browser that sends a long message slowly is still sent everything queued for it
// meanwhile, and does not fall behind while it talks.
int receiveWhatCame(WsFrameBuffer& frames, WsFrameSocket& ws, int& flags)
{
    ws.setBlocking(false);
    struct Blocking {
        WsFrameSocket& ws;
        ~Blocking()
        {
            try {
                ws.setBlocking(true); // sends write whole frames
            } catch (...) {
            }
        }
    } restore{ws};
    return frames.receiveFrame(ws, flags);
}

} // namespace

WsSession::WsSession(std::shared_ptr<WsRegistry> registry, WsRegistry::SubscriberPtr subscriber,
                     std::shared_ptr<NodeManager> nodeManager, Poco::Logger& logger, MonitorService* monitor,
                     WsCaller caller)
    : registry_(std::move(registry)), subscriber_(std::move(subscriber)), nodeManager_(std::move(nodeManager)),
      logger_(logger), monitor_(monitor), caller_(std::move(caller))
{
}

bool WsSession::flush()
{
    std::deque<WsRegistry::Subscriber::Outgoing> batch;
    if (!subscriber_->takeQueued(batch))
        return false; // overflowed: the browser fell too far behind
    const bool sent = writeBatch(batch);
    subscriber_->written(batch);
    return sent;
}

bool WsSession::writeBatch(const std::deque<WsRegistry::Subscriber::Outgoing>& batch)
{
    // Small frames are gathered into writes of up to kWriteChunk: far fewer system calls and
    // TCP segments than one write per frame when a browser gets many small updates. Anything
    // larger is written from the shared text where it lies, never copied per browser: a crowd
    // of browsers that read slowly would otherwise each hold their own copy of the same long
    // lines, outside the send budget.
    WsFrameSocket& ws = subscriber_->socket();
    try {
        for (const auto& item : batch) {
            const std::string& payload = item.payload.text();
            if (payload.size() > kCopiedFrame) {
                ws.sendEncodedThenFrame(pendingBytes_, payload.data(), int(payload.size()), item.flags);
                continue;
            }
            ws.appendFrame(pendingBytes_, payload.data(), int(payload.size()), item.flags);
            if (pendingBytes_.size() >= kWriteChunk) {
                ws.sendEncoded(pendingBytes_);
                pendingBytes_.clear();
            }
        }
        ws.sendEncoded(pendingBytes_);
        pendingBytes_.clear();
    } catch (const Poco::TimeoutException&) {
        logQuietly(logger_, Poco::Message::PRIO_WARNING,
                   "ws: subscriber #" + std::to_string(subscriber_->id()) + " cut: took nothing for " +
                       std::to_string(kSendGapSeconds) + " s");
        return false;
    } catch (...) {
        return false; // the browser went away, or was closed meanwhile
    }
    return true;
}

void WsSession::run()
{
    using Clock = std::chrono::steady_clock;
    WsFrameSocket& ws = subscriber_->socket();
    WsFrameBuffer frames(kMaxFramePayload, kInitialFrameBuffer);
    WsClientFrames rules;
    std::string message;
    auto lastReceive = Clock::now();
    const auto idleLimit = std::chrono::seconds(kIdleSeconds);
    // The end by which the message whose first byte has come must be whole; none between messages.
    std::optional<Clock::time_point> messageEnd;
    bool fragmented = false; // a data message waits for its continuation frames
    const auto cutSlowMessage = [&] {
        try {
            logger_.warning("ws: subscriber #" + std::to_string(subscriber_->id()) + " cut: no whole message within " +
                            secondsText(registry_->messageDeadline()) + " s");
        } catch (...) {
        }
    };

    if (!refusal_.empty()) {
        logQuietly(logger_, Poco::Message::PRIO_WARNING,
                   "ws: subscriber #" + std::to_string(subscriber_->id()) + " refused: " + refusal_);
        closeWith(kTryAgainLater, refusal_);
    }
    bool partial = false; // the frame begun has not all come: wait for the socket itself
    while (refusal_.empty() && subscriber_->alive() && !subscriber_->closing() && !registry_->stopping()) {
        if (const std::string why = subscriber_->loginEndedWhy(); !why.empty()) {
            endForLogin(why);
            break;
        }
        if (!sessionStillLive()) {
            endForLogin(SessionAuth::kWhyExpired);
            break;
        }
        if (!flush())
            break;
        const auto now = Clock::now();
        if (messageEnd && now >= *messageEnd) {
            cutSlowMessage();
            break;
        }
        const auto idle = now - lastReceive;
        if (idle >= idleLimit) {
            if (!subscriber_->sendFrame(WsFrameSocket::OpPing, "", 0))
                break;
            lastReceive = Clock::now();
            continue;
        }
        auto wait = idleLimit - idle;
        if (messageEnd)
            wait = std::min<Clock::duration>(wait, *messageEnd - now);
        if (!subscriber_->session().empty())
            wait = std::min<Clock::duration>(wait, std::max<Clock::duration>(nextSessionCheck_ - now, {}));
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(wait);
        const Poco::Timespan waitSpan(std::max<long long>(left.count(), 1000));
        bool readable = false;
        try {
            // The bytes of a frame begun are all taken: only new ones on the socket help it on.
            readable = partial ? waitReadable(subscriber_->waker(), ws.socket(), waitSpan)
                               : waitReadable(subscriber_->waker(), ws, waitSpan);
        } catch (...) {
            break;
        }
        if (!readable)
            continue; // queued work, a close request, or a deadline
        if (subscriber_->closing())
            break;

        if (!messageEnd)
            messageEnd = Clock::now() + registry_->messageDeadline();
        int flags = 0;
        int n = 0;
        try {
            n = receiveWhatCame(frames, ws, flags);
        } catch (const Poco::Exception& e) {
            // A network error, "Payload too big", "Incomplete frame received": said, so that a
            // browser's lost connection tells why.
            logQuietly(logger_, Poco::Message::PRIO_WARNING,
                       "ws: subscriber #" + std::to_string(subscriber_->id()) + " ended: " + e.displayText());
            break;
        } catch (...) {
            break;
        }
        partial = n < 0;
        if (partial)
            continue; // sends what was queued meanwhile, then waits for more of the frame
        if (n == 0 && flags == 0 && !ws.frameRead())
            break; // the browser closed
        lastReceive = Clock::now();
        if (const int code = rules.check(flags, ws.frameMasked(), std::size_t(n))) {
            failConnection(code);
            break;
        }
        const int opcode = flags & WsFrameSocket::OpMask;
        if (!(opcode & 0x08)) // a data frame opens or continues a message; control frames go between
            fragmented = !(flags & WsFrameSocket::FrameFin);
        if (!fragmented) // whole: the next message gets its own deadline
            messageEnd.reset();
        if (opcode == WsFrameSocket::OpClose) {
            answerClose(std::string_view(frames.data(), std::size_t(n)));
            break;
        }
        if (opcode == WsFrameSocket::OpPing) {
            if (!subscriber_->sendFrame(WsFrameSocket::OpPong, frames.data(), std::size_t(n)))
                break;
            continue;
        }
        if (opcode == WsFrameSocket::OpPong || !rules.inText())
            continue; // binary messages, and all their fragments, are ignored
        if (n > 0) {
            if (message.size() + std::size_t(n) > kMaxMessage) {
                message.clear();
                break; // "WebSocket message too large"
            }
            message.append(frames.data(), std::size_t(n));
        }
        if (flags & WsFrameSocket::FrameFin) {
            std::string text;
            text.swap(message);
            if (!WsClientFrames::validUtf8(text)) {
                failConnection(WsClientFrames::kInvalidPayload);
                break;
            }
            handleMessage(text);
        }
    }
    registry_->remove(subscriber_);
    subscriber_->close();
    if (monitor_) {
        try {
            monitor_->stopSession(subscriber_->id());
        } catch (...) {
        }
    }
    // What is still queued will never be written: let go of it now, not when the thread ends.
    std::deque<WsRegistry::Subscriber::Outgoing> unsent;
    if (subscriber_->takeQueued(unsent))
        subscriber_->written(unsent);
    std::string().swap(pendingBytes_);
    // A browser that stopped reading may have held many megabytes, and the last browser of a
    // crowd that leaves lets go of the texts they all held: give them back.
    if (subscriber_->peakBytes() >= kReleaseAfterBytes || registry_->size() == 0)
        releaseFreeMemory();
}

void WsSession::answerClose(std::string_view payload)
{
    // The browser's Close is answered with a Close, then the connection ends.
    if (const int code = WsClientFrames::closeAnswer(payload)) {
        closeWith(code, {});
    } else if (subscriber_->sendFrame(WsFrameSocket::OpClose, "", 0)) {
        flush();
    }
}

void WsSession::failConnection(int code)
{
    closeWith(code, {});
}

void WsSession::closeWith(int code, const std::string& reason)
{
    // A control frame carries at most 125 bytes: the code and 123 of the reason.
    constexpr std::size_t kMaxReason = 123;
    std::string payload{char((code >> 8) & 0xFF), char(code & 0xFF)};
    payload.append(reason, 0, std::min(reason.size(), kMaxReason));
    if (subscriber_->sendFrame(WsFrameSocket::OpClose, payload.data(), payload.size()))
        flush();
}

void WsSession::endForLogin(const std::string& why)
{
    // What was queued for a login that ended is not for its browser any more.
    std::deque<WsRegistry::Subscriber::Outgoing> unsent;
    if (subscriber_->takeQueued(unsent))
        subscriber_->written(unsent);
    logQuietly(logger_, Poco::Message::PRIO_INFORMATION,
               "ws: subscriber #" + std::to_string(subscriber_->id()) + " closed: login ended (" + why + ")");
    closeWith(WsRegistry::kLoginEndedCode, "login ended: " + why);
}

bool WsSession::sessionStillLive()
{
    const std::string& session = subscriber_->session();
    if (session.empty())
        return true;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextSessionCheck_)
        return true;
    nextSessionCheck_ = now + std::chrono::seconds(kSessionCheckSeconds);
    return SessionAuth::sessionLive(session);
}

void WsSession::subscribeLevels(const std::string& nodeId)
{
    if (nodeId.empty())
        return;
    const std::string error = levelSubscribeError(nodeId);
    if (!error.empty()) {
        Poco::JSON::Object reply;
        reply.set("type", "tolvareen.dhd.levels.error");
        if (nodeId.size() <= kMaxNodeIdBytes)
            reply.set("nodeId", nodeId);
        reply.set("message", error);
        subscriber_->sendText(compact(reply));
        return;
    }
    Poco::JSON::Object reply;
    reply.set("type", "tolvareen.dhd.levels.subscribed");
    reply.set("nodeId", nodeId);
    subscriber_->sendText(compact(reply));
}

std::string WsSession::levelSubscribeError(const std::string& nodeId)
{
    if (nodeId.size() > kMaxNodeIdBytes)
        return "node id longer than " + std::to_string(kMaxNodeIdBytes) + " bytes";
    if (!registry_->addTopic(subscriber_, nodeId))
        return "at most " + std::to_string(WsRegistry::Subscriber::kMaxTopics) + " level subscriptions per connection";
    // An id of no DHD node is followed all the same and simply brings no levels.
    if (nodeManager_) {
        installDhdBridgeHook(nodeManager_, registry_);
        attachDhdBridge(*nodeManager_, registry_, nodeId);
    }
    return {};
}

void WsSession::handleMessage(const std::string& text)
{
    try {
        const Poco::Dynamic::Var parsed = parseOutsideJson(text);
        if (parsed.type() != typeid(Poco::JSON::Object::Ptr))
            return;
        const auto msg = parsed.extract<Poco::JSON::Object::Ptr>();
        if (!msg->has("type"))
            return;
        const std::string type = jsonStringOr(msg, "type", "");
        if (type == "tolvareen.ping") {
            Poco::JSON::Object pong;
            pong.set("type", "tolvareen.pong");
            subscriber_->sendText(compact(pong));
        } else if (type == "tolvareen.dhd.levels.subscribe") {
            subscribeLevels(jsonStringOr(msg, "nodeId", ""));
        } else if (type == "tolvareen.dhd.levels.unsubscribe") {
            if (!msg->has("nodeId"))
                return;
            registry_->removeTopic(subscriber_, jsonStringOr(msg, "nodeId", ""));
        } else {
            handleMonitorMessage(monitor_, subscriber_, caller_, type, msg);
        }
    } catch (const JsonTooDeep& e) {
        // dropped like any message that does not parse; said once, a browser may send many
        if (!toldTooDeep_)
            logQuietly(logger_, Poco::Message::PRIO_WARNING, "WebSocket message ignored: " + e.message());
        toldTooDeep_ = true;
    } catch (...) {
        // a message that cannot be handled is dropped; the connection goes on
    }
}

} // namespace tvq
