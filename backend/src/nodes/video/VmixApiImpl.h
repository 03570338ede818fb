#pragma once
#include "core/StubNode.h"
#include "nodes/common/NodeWorker.h"
#include "nodes/common/SocketWaker.h"
#include "nodes/common/SubscriberMap.h"
#include "nodes/video/VmixProtocol.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Poco::Net {
class StreamSocket;
}

namespace tvq::nodes {

// vMix over its TCP control API (port 8099): subscribes to tally and activator events,
// reads the XML state every 5 s and sends FUNCTION commands. One worker thread owns the
// connection and reconnects by itself; other threads only queue commands and wake it.
class VmixApiImpl : public StubNode {
public:
    VmixApiImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                Poco::Logger* logger);
    ~VmixApiImpl() override;

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;

    bool connect() override;
    void disconnect() override;
    Poco::JSON::Array::Ptr tree() override;
    Poco::JSON::Object::Ptr action(const std::string& path, const std::string& value) override;
    bool subscribe(const std::string& path, ValueCallback callback) override;
    bool unsubscribe(const std::string& path) override;
    bool set(const std::string& path, const std::string& value) override;

    static constexpr std::size_t kMaxQueued = 256;
    static constexpr const char* kGreeting = "VERSION\r\nXML\r\nSUBSCRIBE TALLY\r\nSUBSCRIBE ACTS\r\n";

    // Device input handlers, run by the worker; public so that tests and fuzzing can drive them.
    void handleLine(const std::string& line);
    void parseXmlState(const std::string& document);

private:
    void enqueueSend(std::string command);
    void runWorker();
    bool serveConnection(Poco::Net::StreamSocket& socket);
    void handleActs(const std::string& text);
    void handleTally(const std::string& codes);
    void notifyProgramOrPreview(const std::string& suffix, const std::string& number);

    NodeWorker worker_{id_}; // its thread logs for this node

    std::mutex stateMutex_;
    std::string version_;
    std::vector<VmixInput> inputs_;
    std::string active_;
    std::string preview_;
    std::string fadeToBlack_;
    std::string recording_;
    std::string streaming_;
    std::string tallyCodes_;
    std::map<int, char> tallyByInput_;

    SubscriberMap subscriptions_;

    std::mutex sendMutex_;
    std::deque<std::string> sendQueue_;

    SocketWaker waker_;
};

} // namespace tvq::nodes
