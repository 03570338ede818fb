#pragma once
#include "service/WsCaller.h"
#include "service/WsRegistry.h"

#include <Poco/JSON/Object.h>
#include <Poco/Logger.h>

#include <memory>
#include <string>

namespace tvq {

class NodeManager;
class MonitorService;

// One browser connection after the upgrade, on a thread of the registry's own: sends
// what the subscriber's queue holds, receives and answers frames, and handles the
// browser's messages. Ends on close, network or frame errors, a message above 1 MiB or a
// frame above 256 KiB, and with a close frame (1002, 1007) on a frame that breaks the
// protocol or a text message that is not UTF-8; then removes the subscriber and closes
// the connection. The browser's audio monitor session ends with its connection.
class WsSession {
public:
    static constexpr int kMaxFramePayload = 262144;
    static constexpr int kInitialFrameBuffer = 65536;
    static constexpr std::size_t kMaxMessage = 1048576;
    static constexpr int kIdleSeconds = 60;

    WsSession(std::shared_ptr<WsRegistry> registry, WsRegistry::SubscriberPtr subscriber,
              std::shared_ptr<NodeManager> nodeManager, Poco::Logger& logger, MonitorService* monitor = nullptr,
              WsCaller caller = {});

    void run();

private:
    bool flush();
    // Sends a close frame with the code and what was queued before it.
    void failConnection(int code);
    void handleMessage(const std::string& text);

    std::shared_ptr<WsRegistry> registry_;
    WsRegistry::SubscriberPtr subscriber_;
    std::shared_ptr<NodeManager> nodeManager_;
    Poco::Logger& logger_;
    MonitorService* monitor_; // may be null: monitor messages are then ignored
    const WsCaller caller_;
    std::string pendingBytes_; // encoded frames waiting for one write
    bool toldTooDeep_ = false;  // a message nested past the JSON bound is logged once per connection
};

} // namespace tvq
