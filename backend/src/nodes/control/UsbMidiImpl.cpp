#include "nodes/control/UsbMidiImpl.h"

namespace tvq::nodes {

UsbMidiImpl::UsbMidiImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                         Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

UsbMidiImpl::~UsbMidiImpl() { UsbMidiImpl::disconnect(); }

const NodeTypeInfo& UsbMidiImpl::typeInfo() {
    static const NodeTypeInfo info{"usb-midi",
                                   "USB-MIDI",
                                   "USB-MIDI (libremidi 5.4.3 / WinMM). Verbunden wird ueber den Geraetenamen aus der "
                                   "Auswahlliste; leer = erstes verfuegbares Geraet.",
                                   0,
                                   OtherTransport,
                                   InOut};
    return info;
}

std::string UsbMidiImpl::type() const { return typeInfo().type; }
std::string UsbMidiImpl::displayName() const { return typeInfo().displayName; }
NodeTransport UsbMidiImpl::transport() const { return typeInfo().transport; }
NodeDirection UsbMidiImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
