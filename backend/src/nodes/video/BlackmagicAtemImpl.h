#pragma once
#include "core/StubNode.h"
#include "nodes/common/NodeWorker.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace tvq::nodes {

// Blackmagic ATEM video switcher over its UDP control protocol (port 9910). A worker opens
// the session with a Hello, acknowledges every packet that asks for it (which keeps the
// session alive on the switcher's side) and keeps the product name and the program and
// preview inputs of the first mix effect bank for the tree. Read-only: no writes, actions
// or subscriptions.
class BlackmagicAtemImpl : public StubNode {
public:
    BlackmagicAtemImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                       Poco::Logger* logger);
    ~BlackmagicAtemImpl() override;

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;

    bool connect() override;
    void disconnect() override;
    Poco::JSON::Array::Ptr tree() override;

    // Takes the state blocks of one received packet; run by the worker, public so that tests
    // and fuzzing can drive it.
    void parsePacket(const uint8_t* data, std::size_t length);

    static constexpr std::size_t kMaxPacket = 4096;
    // A switcher sends packets several times a second while a session is open; this long
    // without one means it is gone, and a new session is tried.
    static constexpr std::chrono::seconds kSilenceLimit{5};

private:
    void run();

    NodeWorker worker_{id_}; // its thread logs for this node

    std::mutex stateMutex_;
    uint16_t sessionId_ = 0;
    bool sessionOpen_ = false;
    std::string productName_;
    uint16_t programInput_ = 0;
    uint16_t previewInput_ = 0;
};

} // namespace tvq::nodes
