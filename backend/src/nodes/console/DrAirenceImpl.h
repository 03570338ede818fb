#pragma once
#include "core/StubNode.h"
#include "nodes/common/SubscriberMap.h"
#include "nodes/console/hid/HidConsoleSession.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tvq::nodes {

// D&R Airence console over raw USB-HID: its switches and encoder go to subscribers under
// "/Airence/controls/" and "/Airence/encoder/", rule writes under "/Airence/leds/" set the
// colour and blinking of its LEDs. The device field picks the console (see openConsoleDevice).
class DrAirenceImpl : public StubNode {
public:
    DrAirenceImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                  Poco::Logger* logger);
    // Tests drive the node against a scripted device through `backend`.
    DrAirenceImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                  Poco::Logger* logger, hid::HidBackend& backend);
    ~DrAirenceImpl() override;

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
    void handleReport(const uint8_t* bytes, std::size_t count);
    void clearConsoleTexts();

    std::mutex lifecycleMutex_;
    hid::HidConsoleSession session_;

    mutable std::mutex stateMutex_;
    std::map<std::string, bool> controls_;
    int encoderDirection_ = 0;
    int encoderValue_ = 0;
    std::string firmware_;
    std::string deviceName_;
    std::string serial_;

    SubscriberMap subscribers_;
};

} // namespace tvq::nodes
