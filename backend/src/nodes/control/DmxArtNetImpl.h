#pragma once
#include "core/StubNode.h"
#include "nodes/control/ArtNetPacket.h"

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <memory>
#include <mutex>

namespace tvq::nodes {

// One DMX universe kept in memory and sent whole, as one ArtDmx packet, on every change.
// Send-only: no receive path, no thread; callers' threads send under the frame mutex, so
// packets leave one at a time and the sequence has no gaps. "Connected" means the socket
// exists: ArtDmx has no answer that could tell whether a receiver listens.
class DmxArtNetImpl : public StubNode {
public:
    DmxArtNetImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                  Poco::Logger* logger);
    ~DmxArtNetImpl() override;

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;

    bool connect() override;
    void disconnect() override;
    Poco::JSON::Array::Ptr tree() override;
    // "/...blackout" sets every channel to 0, "/...full" to 255, then sends.
    Poco::JSON::Object::Ptr action(const std::string& path, const std::string& value) override;
    // "/DMX/.../Channel-NNN" with a level 0..255 (clamped), "true" or "false".
    bool set(const std::string& path, const std::string& value) override;
    // Frames leave one at a time under the frame mutex; the gate keeps them in the order they came.
    DeviceCallOrder deviceCallOrder() const override { return DeviceCallOrder::OneAfterAnother; }

private:
    // Caller holds frameMutex_.
    bool sendUniverse();

    std::mutex frameMutex_;
    std::unique_ptr<Poco::Net::DatagramSocket> socket_;
    Poco::Net::SocketAddress target_;
    artnet::Universe frame_{};
    uint8_t sequence_ = 0;
    const uint8_t net_ = 0;
    const uint8_t subUniverse_ = 0;
};

} // namespace tvq::nodes
