#pragma once
#include "core/StubNode.h"
#include "nodes/common/HttpExchange.h"
#include "nodes/common/TreeReadGate.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>

namespace tvq::nodes {

// BrightSign signage player, reached without a connection of its own: every read or write
// is one exchange with the player's REST API (the node's port, Digest after a 401), its
// legacy web server (port 8008, user variables), the signage player API (port 9090) or a
// raw TCP listener. The tree shows the last REST exchange and what the player offers; only
// one tree read runs at a time (see TreeReadGate).
class BrightSignImpl : public StubNode {
public:
    // `treeBudget` other than kTreeBudget only in tests that need a tree read's deadline sooner.
    BrightSignImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                   Poco::Logger* logger, ExchangeWaits treeBudget = kTreeBudget);

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;

    bool connect() override;
    // The connect check: the REST health call, else the legacy user variables.
    bool probeAnswers() override;
    Poco::JSON::Array::Ptr tree() override;
    Poco::JSON::Object::Ptr action(const std::string& path, const std::string& value) override;
    bool set(const std::string& path, const std::string& value) override;

    static constexpr uint16_t kLegacyPort = 8008;
    static constexpr uint16_t kSignagePort = 9090;
    static constexpr std::size_t kReplyLimit = 1024 * 1024;
    // Connecting and writing one raw TCP payload together.
    static constexpr std::chrono::milliseconds kRawTcpBudget{6000};
    // The tree's two exchanges (user variables, signage targets) together, each wait within
    // 5 s: connecting and the answer on the legacy port, twice when it asks for Digest, and on
    // the signage port. Their sum lets a slow player through and still ends a trickling one.
    static constexpr ExchangeWaits kTreeBudget{std::chrono::seconds(5), 6};

private:
    HttpExchange playerExchange(const char* tag, uint16_t port, bool digest) const;
    // One exchange; true when an answer came, whatever its status.
    bool run(const HttpExchange& exchange, const std::string& method, const std::string& urlPath,
             const std::string& body, int& status, std::string& reply, std::string* sentPath = nullptr,
             const std::string* logSubject = nullptr);
    // The three HTTP exchanges: true when an answer came, whatever its status.
    bool restRequest(const std::string& method, const std::string& urlPath, const std::string& body, int& status,
                     std::string& reply);
    // `within`: the deadline of the request this exchange is part of, when it shares one.
    bool legacyRequest(const std::string& method, const std::string& urlPath, const std::string& body, int& status,
                       std::string& reply, std::optional<ExchangeDeadline> within = std::nullopt);
    bool signageGet(const std::string& query, int& status, std::string& reply,
                    std::optional<ExchangeDeadline> within = std::nullopt);
    // Reads what the player offers now.
    Poco::JSON::Array::Ptr readTree();
    // True when every byte was written to a new connection to `port`.
    bool rawTcpSend(uint16_t port, const std::string& payload);
    void storeFields(const std::string& replyText);

    bool setRegistry(const std::string& rest, const std::string& value);
    bool setSignage(const std::string& target, const std::string& value);
    bool setRaw(const std::string& rest, const std::string& value);
    bool setGeneric(const std::string& p, const std::string& value);

    std::mutex mutex_;
    int lastStatus_ = 0;
    std::string lastResponse_;
    std::string lastMethod_;
    std::string lastUrlPath_;
    std::map<std::string, std::string> fields_;
    const ExchangeWaits treeBudget_;
    TreeReadGate treeGate_;
};

} // namespace tvq::nodes
