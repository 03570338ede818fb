/*
 * Collects the descriptors of the offered node kinds by calling each kind's static typeInfo(), so
 * listing them creates no node. nodeKinds() passes the list on to NodeManager. The factory keeps
 * its own table of type strings, so a new kind needs an entry in both places: listed here alone,
 * it would get an empty handle from createNodeOfType().
 */
#include "nodes/NodeCatalog.h"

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
#include "nodes/video/ObsStudioImpl.h"
#include "nodes/message/OscImpl.h"
#include "nodes/message/RestJsonImpl.h"
#include "nodes/control/SnmpImpl.h"
#include "nodes/message/UdpGenericImpl.h"
#include "nodes/control/UsbMidiImpl.h"
#include "nodes/video/VmixApiImpl.h"
#include "nodes/console/WheatstoneImpl.h"

namespace tvq::nodes {

const std::vector<NodeTypeInfo>& nodeTypeCatalog() {
    // Entries run left to right, row by row, so DrAirliteImpl is fourth. If building the list
    // throws, the static stays unbuilt and the next call tries again.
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
    // The reference stays valid until static objects are destroyed at program exit.
    return catalog;
}

} // namespace tvq::nodes
