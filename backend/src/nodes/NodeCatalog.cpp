#include "nodes/NodeCatalog.h"

#include "nodes/BlackmagicAtemImpl.h"
#include "nodes/BrightSignImpl.h"
#include "nodes/CasparCgImpl.h"
#include "nodes/DhdControlImpl.h"
#include "nodes/DmxArtNetImpl.h"
#include "nodes/DrAirenceImpl.h"
#include "nodes/DrAirliteImpl.h"
#include "nodes/DrAuronImpl.h"
#include "nodes/EmberPlusImpl.h"
#include "nodes/FileImpl.h"
#include "nodes/GenericWebsocketImpl.h"
#include "nodes/HttpRestImpl.h"
#include "nodes/HueImpl.h"
#include "nodes/MailImpl.h"
#include "nodes/ModbusTcpImpl.h"
#include "nodes/MqttImpl.h"
#include "nodes/ObsStudioImpl.h"
#include "nodes/OscImpl.h"
#include "nodes/RestJsonImpl.h"
#include "nodes/SnmpImpl.h"
#include "nodes/UdpGenericImpl.h"
#include "nodes/UsbMidiImpl.h"
#include "nodes/VmixApiImpl.h"
#include "nodes/WheatstoneImpl.h"

namespace tvq::nodes {

const std::vector<NodeTypeInfo>& nodeTypeCatalog() {
    static const std::vector<NodeTypeInfo> catalog{
        DhdControlImpl::typeInfo(),     EmberPlusImpl::typeInfo(),      DrAirenceImpl::typeInfo(),
        DrAirliteImpl::typeInfo(),      DrAuronImpl::typeInfo(),        MqttImpl::typeInfo(),
        MailImpl::typeInfo(),           BlackmagicAtemImpl::typeInfo(), BrightSignImpl::typeInfo(),
        CasparCgImpl::typeInfo(),       ObsStudioImpl::typeInfo(),      GenericWebsocketImpl::typeInfo(),
        HttpRestImpl::typeInfo(),       ModbusTcpImpl::typeInfo(),      SnmpImpl::typeInfo(),
        DmxArtNetImpl::typeInfo(),      HueImpl::typeInfo(),            OscImpl::typeInfo(),
        RestJsonImpl::typeInfo(),       VmixApiImpl::typeInfo(),        UdpGenericImpl::typeInfo(),
        FileImpl::typeInfo(),           UsbMidiImpl::typeInfo(),        WheatstoneImpl::typeInfo(),
    };
    return catalog;
}

} // namespace tvq::nodes
