/*
 * Gives the "file" node kind its descriptor and its options check on top of StubNode, which
 * receives the constructor arguments. The four overrides read the same descriptor that the
 * catalogue lists, so a node and its catalogue entry agree.
 */
#include "nodes/FileImpl.h"

#include "core/NodeManager.h"

namespace tvq::nodes {

FileImpl::FileImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                   Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

// The qualified name binds the call to StubNode's version, without virtual dispatch.
FileImpl::~FileImpl() { StubNode::disconnect(); }

const NodeTypeInfo& FileImpl::typeInfo() {
    static const NodeTypeInfo info{
        "file", "File",
        "Liest und schreibt eine Textdatei im Tolvareen-Dateiordner. Lesen: Klartext, XML, JSON oder CSV, jede "
        "Aenderung der Datei loest die Rules auf ihren Feldern aus. Schreiben: Inhalt ersetzen (z. B. fuer "
        "OBS-Textquellen), Zeile anhaengen oder Zeile mit Zeitstempel anhaengen",
        0, OtherTransport, InOut};
    return info;
}

// Until the File options are built, the File kind accepts what an optionless kind accepts.
bool FileImpl::normalizeOptions(const std::string& optionsText, std::string& normalized, std::string& error) {
    // The type name is passed as a literal because this static check runs without a node to ask.
    return validateOptionlessNodeOptions("file", optionsText, normalized, error);
}

std::string FileImpl::type() const { return typeInfo().type; }
std::string FileImpl::displayName() const { return typeInfo().displayName; }
NodeTransport FileImpl::transport() const { return typeInfo().transport; }
NodeDirection FileImpl::direction() const { return typeInfo().direction; }

} // namespace tvq::nodes
