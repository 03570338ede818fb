/*
 * Creates nodes from a type string, checks options texts, and bundles both functions with the
 * catalogue for NodeManager. Creation searches a constant table that pairs each type string with
 * one instance of a function template, so a kind becomes creatable through its include and a table
 * row.
 */
#include "nodes/NodeFactory.h"

#include "nodes/video/BlackmagicAtemImpl.h"
#include "nodes/video/BrightSignImpl.h"
#include "nodes/video/CasparCgImpl.h"
#include "nodes/console/DhdControlImpl.h"
#include "nodes/control/DmxArtNetImpl.h"
#include "nodes/console/DrAirenceImpl.h"
#include "nodes/console/DrAirliteImpl.h"
#include "nodes/console/DrAuronImpl.h"
#include "nodes/console/EmberPlusImpl.h"
#include "nodes/file/FileImpl.h"
#include "nodes/message/GenericWebsocketImpl.h"
#include "nodes/message/HttpRestImpl.h"
#include "nodes/control/HueImpl.h"
#include "nodes/message/MailImpl.h"
#include "nodes/control/ModbusTcpImpl.h"
#include "nodes/control/MqttImpl.h"
#include "nodes/video/NmosImpl.h"
#include "nodes/NodeCatalog.h"
#include "nodes/video/ObsStudioImpl.h"
#include "nodes/message/OscImpl.h"
#include "nodes/message/RestJsonImpl.h"
#include "nodes/control/SnmpImpl.h"
#include "nodes/message/UdpGenericImpl.h"
#include "nodes/control/UsbMidiImpl.h"
#include "nodes/video/VmixApiImpl.h"
#include "nodes/console/WheatstoneImpl.h"

#include <iterator>

namespace tvq::nodes {

namespace {

using Maker = std::shared_ptr<INode> (*)(std::string id, const std::string& name, const std::string& host,
                                          uint16_t port, const std::string& password, Poco::Logger* logger);

// All instances share the Maker signature, which lets their addresses sit in one table. Kind must
// convert to INode and take these six arguments in its constructor.
template <class Kind>
std::shared_ptr<INode> make(std::string id, const std::string& name, const std::string& host, uint16_t port,
                            const std::string& password, Poco::Logger* logger) {
    // Only the id is moved; the other texts are const references and stay untouched for the
    // caller.
    return std::make_shared<Kind>(std::move(id), name, host, port, password, logger);
}

struct KindEntry {
    // Points at a string literal, so the table owns nothing and can be constexpr.
    const char* type;
    Maker make;
};

// Every type string the factory knows, in matching order.
constexpr KindEntry kKinds[] = {
    {"dhd-api", &make<DhdControlImpl>},
    {"ember-plus", &make<EmberPlusImpl>},
    {"dr-airence", &make<DrAirenceImpl>},
    {"dr-airlite", &make<DrAirliteImpl>},
    {"dr-auron", &make<DrAuronImpl>},
    {"mqtt", &make<MqttImpl>},
    {"mail", &make<MailImpl>},
    {"blackmagic-atem", &make<BlackmagicAtemImpl>},
    {"brightsign", &make<BrightSignImpl>},
    {"casparcg", &make<CasparCgImpl>},
    {"obs-studio", &make<ObsStudioImpl>},
    {"ws-generic", &make<GenericWebsocketImpl>},
    {"http-rest", &make<HttpRestImpl>},
    {"modbus-tcp", &make<ModbusTcpImpl>},
    {"snmp", &make<SnmpImpl>},
    {"dmx", &make<DmxArtNetImpl>},
    {"hue", &make<HueImpl>},
    {"nmos", &make<NmosImpl>},
    {"osc", &make<OscImpl>},
    {"rest-json", &make<RestJsonImpl>},
    {"vmix-api", &make<VmixApiImpl>},
    {"udp-generic", &make<UdpGenericImpl>},
    {"file", &make<FileImpl>},
    {"usb-midi", &make<UsbMidiImpl>},
    {"wheatstone", &make<WheatstoneImpl>},
};

} // namespace

std::shared_ptr<INode> createNodeOfType(const std::string& type, std::string id, const std::string& name,
                                        const std::string& host, uint16_t port, const std::string& password,
                                        Poco::Logger* logger) {
    for (const KindEntry& kind : kKinds) {
        // Compares the whole text: "mail" matches the seventh row, while "Mail" runs through the
        // table and gets nullptr. The id is moved only on a match, and the return follows at once,
        // so no later round sees an emptied id.
        if (type == kind.type) return kind.make(std::move(id), name, host, port, password, logger);
    }
    return nullptr;
}

bool validateNodeOptions(const std::string& type, const std::string& optionsText, std::string& normalized,
                         std::string& error) {
    // Clearing first keeps results of an earlier call out of reused strings. The outputs must not
    // be the same objects as type or optionsText, which would be emptied before being read.
    normalized.clear();
    error.clear();
    if (type == "file") return FileImpl::normalizeOptions(optionsText, normalized, error);
    // The type is not looked up in kKinds, so an unknown one also ends up here.
    return validateOptionlessNodeOptions(type, optionsText, normalized, error);
}

NodeManager::Kinds nodeKinds() {
    NodeManager::Kinds kinds;
    kinds.create = &createNodeOfType;
    kinds.checkOptions = &validateNodeOptions;
    // The first call builds the catalogue, and with it the descriptors of the listed kinds.
    kinds.catalog = nodeTypeCatalog();
    return kinds;
}

} // namespace tvq::nodes
