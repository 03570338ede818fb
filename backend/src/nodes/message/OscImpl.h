#pragma once
#include "core/StubNode.h"

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <memory>
#include <mutex>

namespace tvq::nodes {

// Sends OSC 1.0 over UDP to one target, a rule destination. Every write below "/OSC" is
// one message whose address is the written path and whose single argument is typed from
// the value; a path segment "@value" takes the value instead. Send only: no listener, no
// thread, no subscriptions.
class OscImpl : public StubNode {
public:
    OscImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
            Poco::Logger* logger);
    ~OscImpl() override;

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;

    bool connect() override;
    void disconnect() override;
    Poco::JSON::Array::Ptr tree() override;
    Poco::JSON::Object::Ptr action(const std::string& path, const std::string& value) override;
    bool set(const std::string& path, const std::string& value) override;
    // Sends leave one at a time under the socket mutex; the gate keeps them in the order they came.
    DeviceCallOrder deviceCallOrder() const override { return DeviceCallOrder::OneAfterAnother; }

private:
    // Called with the socket mutex held.
    bool sendMessage(const std::string& address, const std::string& value, std::string& description);

    std::mutex socketMutex_;
    std::unique_ptr<Poco::Net::DatagramSocket> socket_;
    Poco::Net::SocketAddress target_;

    std::mutex statsMutex_;
    uint64_t sent_ = 0;
    std::string lastAddress_;
    std::string lastArgs_;
};

} // namespace tvq::nodes
