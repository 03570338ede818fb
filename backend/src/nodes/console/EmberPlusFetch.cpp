#include "nodes/console/EmberPlusFetch.h"

#include "nodes/console/EmberConnect.h"

#include "nodes/common/SocketClose.h"
#include "nodes/console/EmberTreeJson.h"

#include <Poco/Exception.h>

#include <chrono>

namespace tvq::nodes {

Poco::JSON::Array::Ptr directoryChildren(const Poco::JSON::Array::Ptr& reply, const std::string& path) {
    if (reply->size() == 1) {
        Poco::JSON::Object::Ptr only = reply->getObject(0);
        if (only && only->optValue<std::string>("path", "") == path && only->isArray("children"))
            return only->getArray("children");
    }
    return reply;
}

void CapturingDomReader::resetCapture() {
    root.reset();
    try {
        reset();
    } catch (...) {
    }
}

FetchConnection::FetchConnection(const std::string& host, uint16_t port, TreeFetchBudget& budget)
    : budget_(budget), socket(connectEmberSocket(host, port)) {}

FetchConnection::~FetchConnection() { closeQuietly(socket); }

Poco::JSON::Array::Ptr FetchConnection::getDirectory(const ember::OidPath& path, int timeoutSeconds) {
    Poco::JSON::Array::Ptr result = new Poco::JSON::Array;
    reader.resetCapture();
    if (budget_.isCut() || budget_.expired()) return result;
    // No reply may be larger than what is left of the request's bytes.
    reader.setMessageLimits(budget_.bytesLeft(), kMaxTreeMessageValues);
    sendAllBytes(socket, ember::buildCommandFrame(path, ember::glow::GetDirectory));
    const auto start = std::chrono::steady_clock::now();
    const auto limit = std::chrono::milliseconds(static_cast<int64_t>(timeoutSeconds) * 1000);
    while (!reader.root) {
        if (readStep(250)) break;
        if (std::chrono::steady_clock::now() - start > limit) break;
        if (budget_.expired()) break;
    }
    if (reader.root && reader.root->isContainer()) appendChildNodes(result, &*reader.root, {}, &budget_.entries);
    reader.resetCapture();  // the decoded reply is not needed beyond its entries
    return result;
}

bool FetchConnection::readStep(int waitMs) {
    uint8_t buffer[4096];
    try {
        socket.setReceiveTimeout(Poco::Timespan(0, waitMs * 1000));
        const int n = socket.receiveBytes(buffer, sizeof buffer);
        if (n <= 0) return true;
        if (!budget_.addBytes(static_cast<std::size_t>(n))) return true;
        decoder.feed(buffer, static_cast<std::size_t>(n),
                     [this](const uint8_t* message, std::size_t size) { onMessage(message, size); });
        return reader.root.has_value();
    } catch (const Poco::TimeoutException&) {
        return false;
    } catch (const Poco::Exception&) {
        return true;
    }
}

void FetchConnection::onMessage(const uint8_t* message, std::size_t size) {
    ember::handleS101Message(message, size, reader,
                             [this] { sendAllBytes(socket, ember::encodeKeepAliveResponse()); });
}

} // namespace tvq::nodes
