#include "nodes/control/ModbusTcpImpl.h"

namespace tvq::nodes {

ModbusTcpImpl::ModbusTcpImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                             Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

const NodeTypeInfo& ModbusTcpImpl::typeInfo() {
    static const NodeTypeInfo info{"modbus-tcp", "Modbus TCP",
                                   "Modbus TCP client (libmodbus). Reads holding/input regs, coils, discretes.",
                                   502, Tcp, InOut};
    return info;
}

std::string ModbusTcpImpl::type() const { return typeInfo().type; }
std::string ModbusTcpImpl::displayName() const { return typeInfo().displayName; }
NodeTransport ModbusTcpImpl::transport() const { return typeInfo().transport; }
NodeDirection ModbusTcpImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
