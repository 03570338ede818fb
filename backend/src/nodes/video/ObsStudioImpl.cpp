#include "nodes/video/ObsStudioImpl.h"

namespace tvq::nodes {

ObsStudioImpl::ObsStudioImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                             Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

ObsStudioImpl::~ObsStudioImpl() { ObsStudioImpl::disconnect(); }

const NodeTypeInfo& ObsStudioImpl::typeInfo() {
    static const NodeTypeInfo info{
        "obs-studio",
        "OBS Studio",
        "OBS WebSocket v5 — persistente Verbindung, Live-Events (Scenes/Outputs/Inputs), Steuerung via set()",
        4455,
        Tcp,
        InOut};
    return info;
}

std::string ObsStudioImpl::type() const { return typeInfo().type; }
std::string ObsStudioImpl::displayName() const { return typeInfo().displayName; }
NodeTransport ObsStudioImpl::transport() const { return typeInfo().transport; }
NodeDirection ObsStudioImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
