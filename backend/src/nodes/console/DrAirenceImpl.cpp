#include "nodes/console/DrAirenceImpl.h"

namespace tvq::nodes {

DrAirenceImpl::DrAirenceImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                             Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

DrAirenceImpl::~DrAirenceImpl() { DrAirenceImpl::disconnect(); }

const NodeTypeInfo& DrAirenceImpl::typeInfo() {
    static const NodeTypeInfo info{
        "dr-airence",
        "D&R Airence",
        "D&R Airence console over raw USB-HID (VID 0x03EB / PID 0x2402), no vendor library needed. The device field "
        "picks one of several consoles; empty waits for the first one to appear. Port and password are unused.",
        0,
        OtherTransport,
        InOut};
    return info;
}

std::string DrAirenceImpl::type() const { return typeInfo().type; }
std::string DrAirenceImpl::displayName() const { return typeInfo().displayName; }
NodeTransport DrAirenceImpl::transport() const { return typeInfo().transport; }
NodeDirection DrAirenceImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
