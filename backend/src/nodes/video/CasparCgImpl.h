#pragma once
#include "core/StubNode.h"

#include <chrono>
#include <string>

namespace Poco::Net {
class StreamSocket;
}

namespace tvq::nodes {

// CasparCG playout server over AMCP (TCP, port 5250). Keeps no connection: the probe, every
// tree and every script action open their own connection, exchange a command or two and
// close it. Commands reach the server only as script actions; rule writes and
// subscriptions are refused.
class CasparCgImpl : public StubNode {
public:
    CasparCgImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                 Poco::Logger* logger);

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;

    bool connect() override;
    Poco::JSON::Array::Ptr tree() override;
    Poco::JSON::Object::Ptr action(const std::string& path, const std::string& value) override;

    // The longest reply an action hands back; the judgement reads the whole reply.
    static constexpr std::size_t kMaxResponse = 512;
    // Connection set-up is bounded, so a host that drops packets fails instead of holding an
    // HTTP or script thread for the system's TCP retries.
    static constexpr std::chrono::seconds kConnectTimeout{3};

private:
    Poco::Net::StreamSocket openConnection() const;
};

// Sends one command and its CR LF. Socket failures leave as exceptions.
void sendAmcpCommand(Poco::Net::StreamSocket& socket, const std::string& command);
// Reads one reply (see amcpReplyComplete), giving up after timeoutSeconds; a receive failure
// or a closed connection end the read with what has come. Never throws.
std::string readAmcpReply(Poco::Net::StreamSocket& socket, int timeoutSeconds);

} // namespace tvq::nodes
