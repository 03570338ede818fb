/*
 * Describes the "mail" node kind, an output whose descriptor carries port 25, on top of StubNode.
 */
#include "nodes/MailImpl.h"

namespace tvq::nodes {

MailImpl::MailImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                   Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

// Static, so that the catalogue can read the descriptor without creating a node; the overrides
// below take their answers from it too.
const NodeTypeInfo& MailImpl::typeInfo() {
    static const NodeTypeInfo info{"mail", "Mail",
                                   "SMTP sender (Poco::Net::SMTPClientSession). Use as rule output target.",
                                   25, Tcp, Out};
    return info;
}

std::string MailImpl::type() const { return typeInfo().type; }
std::string MailImpl::displayName() const { return typeInfo().displayName; }
NodeTransport MailImpl::transport() const { return typeInfo().transport; }
NodeDirection MailImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
