#pragma once
#include "service/live/WsCaller.h"
#include "service/live/WsRegistry.h"

#include <Poco/JSON/Object.h>
#include <Poco/Logger.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace tvq {

class NodeManager;
class MonitorService;

// One browser connection after the upgrade, on a thread of the registry's own: sends
// what the subscriber's queue holds, receives and answers frames, and handles the
// browser's messages. A frame is taken as its bytes come, never waited for whole, so what is
// queued goes on being sent while a browser sends a long message slowly. Ends on close, network or frame errors, a message above 1 MiB or a
// frame above 256 KiB, a message not whole within WsRegistry::messageDeadline() of its first
// byte (logged), with a close frame back on the browser's close frame (its code, or 1002 for an
// invalid one), and with a close frame (1002, 1007) on a frame that breaks the
// protocol or a text message that is not UTF-8; then removes the subscriber and closes
// the connection. Level meters are followed by node id, at most
// WsRegistry::Subscriber::kMaxTopics ids per connection; an id that names no DHD node is
// followed too and simply brings no levels. The browser's audio monitor session ends with its connection.
class WsSession {
public:
    static constexpr int kMaxFramePayload = 262144;
    static constexpr int kInitialFrameBuffer = 65536;
    static constexpr std::size_t kMaxMessage = 1048576;
    static constexpr int kIdleSeconds = 60;
    // A browser that took none of what it is sent for this long is let go (logged); one that
    // falls behind by more than its queue's bound in bytes is let go at once.
    static constexpr int kSendGapSeconds = 10;
    // Node ids are UUIDs (36 bytes); 128 leaves room for any id the service gives out.
    static constexpr std::size_t kMaxNodeIdBytes = 128;
    // Frames up to this size are copied into the connection's write buffer and written
    // together, in writes of about kWriteChunk; larger ones are written where they lie. So a
    // connection's own copy of what it is sent stays below 20 KiB, however much it is sent.
    static constexpr std::size_t kCopiedFrame = 2 * 1024;
    static constexpr std::size_t kWriteChunk = 16 * 1024;
    // After a connection that held this much, freed memory goes back to the system.
    static constexpr std::size_t kReleaseAfterBytes = 4u * 1024 * 1024;
    // The kernel's send buffer of a browser's connection is fixed at this (the kernel counts it
    // twice), not grown by the kernel up to its maximum of some MiB: what a browser has not taken
    // waits in the connection's queue, within the service's byte bound, where broadcasts share
    // one copy. Else a crowd of browsers that read nothing uses up the machine's socket memory,
    // and then every connection of the machine loses packets. 128 KiB still fills a LAN.
    static constexpr int kKernelSendBuffer = 128 * 1024;

    WsSession(std::shared_ptr<WsRegistry> registry, WsRegistry::SubscriberPtr subscriber,
              std::shared_ptr<NodeManager> nodeManager, Poco::Logger& logger, MonitorService* monitor = nullptr,
              WsCaller caller = {});

    void run();
    // A connection that presented a login asks every this often whether it still lasts (its
    // age may end it); logouts and password changes end it at once (WsRegistry::endLogins).
    static constexpr int kSessionCheckSeconds = 60;

    // Instead of serving the browser, run() sends it a close frame "try again later" (1013) with
    // the reason (cut to what a close frame carries) and ends the connection.
    void refuse(const std::string& reason) { refusal_ = reason; }
    static constexpr int kTryAgainLater = 1013;

private:
    bool flush();
    bool writeBatch(const std::deque<WsRegistry::Subscriber::Outgoing>& batch);
    // Answers the browser's close frame (its payload) with one of the service's.
    void answerClose(std::string_view payload);
    // Sends a close frame with the code and what was queued before it.
    void failConnection(int code);
    // The same with a reason.
    void closeWith(int code, const std::string& reason);
    // Its login ended: drops what is queued and closes with WsRegistry::kLoginEndedCode.
    void endForLogin(const std::string& why);
    // Whether the login the connection presented still lasts, asked at most every
    // kSessionCheckSeconds; the time of the next check is kept in nextSessionCheck_.
    bool sessionStillLive();
    void handleMessage(const std::string& text);
    // Follows the level meters of a node id, or answers "tolvareen.dhd.levels.error" with the
    // bound it breaks (id length, ids per connection).
    void subscribeLevels(const std::string& nodeId);
    // Empty when the id may be followed (then it is), else why not.
    std::string levelSubscribeError(const std::string& nodeId);

    std::shared_ptr<WsRegistry> registry_;
    WsRegistry::SubscriberPtr subscriber_;
    std::shared_ptr<NodeManager> nodeManager_;
    Poco::Logger& logger_;
    MonitorService* monitor_; // may be null: monitor messages are then ignored
    const WsCaller caller_;
    std::string pendingBytes_; // encoded frames waiting for one write
    bool toldTooDeep_ = false;  // a message nested past the JSON bound is logged once per connection
    std::string refusal_;       // when set, the connection is refused with it
    std::chrono::steady_clock::time_point nextSessionCheck_ = std::chrono::steady_clock::now();
};

} // namespace tvq
