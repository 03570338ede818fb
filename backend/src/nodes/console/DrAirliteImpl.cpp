#include "nodes/console/DrAirliteImpl.h"

namespace tvq::nodes {

DrAirliteImpl::DrAirliteImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                             Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

DrAirliteImpl::~DrAirliteImpl() { DrAirliteImpl::disconnect(); }

const NodeTypeInfo& DrAirliteImpl::typeInfo() {
    static const NodeTypeInfo info{
        "dr-airlite",
        "D&R Airlite",
        "D&R Airlite console over raw USB-HID (VID 0x03EB / PID 0x2FE4), no vendor library needed. The device field "
        "picks one of several consoles; empty waits for the first one to appear. Port and password are unused.",
        0,
        OtherTransport,
        InOut};
    return info;
}

std::string DrAirliteImpl::type() const { return typeInfo().type; }
std::string DrAirliteImpl::displayName() const { return typeInfo().displayName; }
NodeTransport DrAirliteImpl::transport() const { return typeInfo().transport; }
NodeDirection DrAirliteImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
