#pragma once
#include "core/StubNode.h"
#include "nodes/common/CappedReply.h"
#include "nodes/common/DeadlineSocket.h"
#include "nodes/common/TreeReadGate.h"

#include <chrono>
#include <string>

namespace Poco::Net {
class StreamSocket;
}

namespace tvq::nodes {

// CasparCG playout server over AMCP (TCP, port 5250). Keeps no connection: the probe, every
// tree and every script action open their own connection, exchange a command or two and
// close it, all within one deadline and with replies capped. Commands reach the server only
// as script actions; rule writes and subscriptions are refused. Only one tree read runs at a
// time (see TreeReadGate).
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
    // The connect check: INFO answered with an AMCP status line.
    bool probeAnswers() override;
    Poco::JSON::Array::Ptr tree() override;
    Poco::JSON::Object::Ptr action(const std::string& path, const std::string& value) override;

    // The longest reply an action hands back; the judgement reads the whole reply.
    static constexpr std::size_t kMaxResponse = 512;
    // Connection set-up is bounded, so a host that drops packets fails instead of holding an
    // HTTP or script thread for the system's TCP retries.
    static constexpr std::chrono::seconds kConnectTimeout{3};
    // A probe or an action (connect, one command, its reply) ends within this; a tree, with
    // its two replies, within kTreeBudget.
    static constexpr std::chrono::milliseconds kExchangeBudget{5000};
    static constexpr std::chrono::milliseconds kTreeBudget{7000};
    // The longest reply read but for listings; a status line or a channel's XML stays far below it.
    static constexpr std::size_t kMaxReplyBytes = 1024 * 1024;
    // The longest listing read (isAmcpListingCommand): a library of 100,000 clips at about 160
    // bytes a line (quoted path, type, size, date, frames, rate) is some 16 MB, held only while
    // its action runs.
    static constexpr std::size_t kMaxListingReplyBytes = 16 * 1024 * 1024;
    // Channels shown in the tree; a server has a handful.
    static constexpr std::size_t kMaxChannels = 256;

private:
    Poco::Net::StreamSocket openConnection(const ExchangeDeadline& deadline) const;
    Poco::JSON::Array::Ptr readTree();

    TreeReadGate treeGate_;
};

// Sends one command and its CR LF. Socket failures leave as exceptions.
void sendAmcpCommand(Poco::Net::StreamSocket& socket, const std::string& command);
// Reads one reply (see amcpReplyComplete), giving up timeoutSeconds after the start of the
// read (not of each receive) or at `cap` bytes (then `cut` is set); a receive failure or a
// closed connection end the read with what has come. Never throws.
CappedReply readAmcpReply(Poco::Net::StreamSocket& socket, int timeoutSeconds,
                          std::size_t cap = CasparCgImpl::kMaxReplyBytes);

} // namespace tvq::nodes
