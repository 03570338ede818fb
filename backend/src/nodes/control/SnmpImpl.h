#pragma once
#include "core/StubNode.h"
#include "nodes/common/TreeReadGate.h"
#include "nodes/control/SnmpCodec.h"

#include <string>
#include <vector>

namespace tvq::nodes {

// SNMP v2c reader: every call sends one GetRequest on a fresh UDP socket connected to the
// agent and waits at most 1.5 s for the matching Response. The community is the node's
// password ("public" when empty). No thread; only one tree read runs at a time (see
// TreeReadGate).
class SnmpImpl : public StubNode {
public:
    SnmpImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
             Poco::Logger* logger);

    static const NodeTypeInfo& typeInfo();
    static constexpr int kTimeoutMs = 1500;

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;
    bool connect() override;
    Poco::JSON::Array::Ptr tree() override;
    // /get (value: one OID), /get-multi (value: OIDs split at commas and blanks), /get/<oid>.
    Poco::JSON::Object::Ptr action(const std::string& path, const std::string& value) override;

    // One exchange; empty when nothing usable came back in time (or the host, the socket or
    // the send failed). Only an answer carrying this request's random request-id counts.
    static std::vector<SnmpVarbind> snmpGet(const std::string& host, uint16_t port, const std::string& community,
                                            const std::vector<std::string>& oids, int timeoutMs);

private:
    std::string community() const;
    // Reads the system group now.
    Poco::JSON::Array::Ptr readTree();

    TreeReadGate treeGate_;
};

} // namespace tvq::nodes
