#pragma once
#include "core/StubNode.h"
#include "nodes/common/TreeReadGate.h"

namespace tvq::nodes {

// A Philips Hue bridge over its REST API version 1 (plain HTTP). The password is the user
// name the bridge issued (the token). No connection or thread between calls: every connect,
// tree and action makes its own requests, each within a whole-exchange deadline; only one
// tree read runs at a time (see TreeReadGate).
class HueImpl : public StubNode {
public:
    HueImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
            Poco::Logger* logger);

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;

    // Connected when the bridge lists the lights for the token (its configuration alone
    // answers any user name).
    bool connect() override;
    // The connect check: the bridge lists the lights for the token.
    bool probeAnswers() override;
    Poco::JSON::Array::Ptr tree() override;
    // "/lights/<id>/<on|bri|state|attribute>": one light-state write.
    Poco::JSON::Object::Ptr action(const std::string& path, const std::string& value) override;

private:
    // Reads the bridge's configuration and lights now.
    Poco::JSON::Array::Ptr readTree(const std::string& token);
    Poco::JSON::Object::Ptr refuse(const std::string& reason, const std::string& path, const std::string& value);

    TreeReadGate treeGate_;
};

} // namespace tvq::nodes
