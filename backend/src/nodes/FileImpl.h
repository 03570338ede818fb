#pragma once
#include "core/StubNode.h"

#include <string>

namespace tvq::nodes {

// Reads and writes one text file in the files folder.
class FileImpl : public StubNode {
public:
    FileImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
             Poco::Logger* logger);
    ~FileImpl() override;

    static const NodeTypeInfo& typeInfo();
    // Checks a File node's options text; on success `normalized` holds the options to keep.
    static bool normalizeOptions(const std::string& optionsText, std::string& normalized, std::string& error);

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;
};

} // namespace tvq::nodes
