#pragma once
#include "core/StubNode.h"
#include "nodes/common/SubscriberMap.h"
#include "nodes/console/hid/HidConsoleSession.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace tvq::nodes {

// D&R Airlite console over raw USB-HID: after every opening it asks the console for its
// state; the decoded input reports are kept as texts under "/Airlite/state/" for subscribers
// and the tree, and rule writes under "/Airlite/ctrl/" become control reports.
class DrAirliteImpl : public StubNode {
public:
    DrAirliteImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                  Poco::Logger* logger);
    // Tests drive the node against a scripted device through `backend`.
    DrAirliteImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                  Poco::Logger* logger, hid::HidBackend& backend);
    ~DrAirliteImpl() override;

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;

    bool connect() override;
    void disconnect() override;
    Poco::JSON::Array::Ptr tree() override;
    bool subscribe(const std::string& path, ValueCallback callback) override;
    bool unsubscribe(const std::string& path) override;
    bool set(const std::string& path, const std::string& value) override;
    // Writes a local USB device, no network exchange: concurrent writers are not turned away.
    DeviceCallGate* callGate() override { return nullptr; }

private:
    void parseInputReport(const uint8_t* bytes, std::size_t length);
    void sendStateRequests();
    void clearConsoleState(bool resetEvents);

    std::mutex lifecycleMutex_;
    hid::HidConsoleSession session_;

    mutable std::mutex stateMutex_;
    std::map<std::string, std::string> stateValues_;
    int64_t events_ = 0;
    std::string firmware_;
    std::string deviceName_;
    std::string serial_;
    std::string usbId_;

    SubscriberMap subscribers_;
};

} // namespace tvq::nodes
