#pragma once
#include "core/DeviceExchanges.h"
#include "nodes/common/ShutdownHandle.h"
#include "nodes/console/EmberTreeLimits.h"
#include "nodes/console/ember/GlowReader.h"
#include "nodes/console/ember/GlowRequests.h"
#include "nodes/console/ember/S101.h"

#include <Poco/JSON/Array.h>
#include <Poco/Net/StreamSocket.h>

#include <memory>
#include <optional>
#include <string>

namespace tvq::nodes {

// How long one GetDirectory exchange below the root may take.
constexpr int kDirectoryReplySeconds = 4;

// The entries below the node at `path` (as "/1/3") in its GetDirectory reply: a provider
// answers with the node itself holding them, or with the entries alone.
Poco::JSON::Array::Ptr directoryChildren(const Poco::JSON::Array::Ptr& reply, const std::string& path);

// Glow reader that keeps the last complete reply of a request/response exchange.
class CapturingDomReader : public ember::GlowReader {
public:
    std::optional<ember::GlowElement> root;
    // Drops a kept reply and any half-read bytes before the next request.
    void resetCapture();

protected:
    void rootReady(ember::GlowElement&& element) override { root = std::move(element); }
};

// One tree request connection: GetDirectory exchanges on a socket of its own, closed when
// the object goes. Every exchange draws on the request's budget (entries, bytes, time). With
// a stop, the connection is registered there while it lives, so a stop ends its waits at once.
class FetchConnection {
public:
    FetchConnection(const std::string& host, uint16_t port, TreeFetchBudget& budget,
                    DeviceExchanges::Group* stop = nullptr);
    ~FetchConnection();

    FetchConnection(const FetchConnection&) = delete;
    FetchConnection& operator=(const FetchConnection&) = delete;

    // The converted elements of the reply; once the budget's entries or bytes are used up,
    // what fitted (perhaps nothing). A reply that does not come is a failure, not an empty
    // directory: Poco::TimeoutException ("no GetDirectory reply within 4 s", or the request's
    // time limit), Poco::Net::ConnectionResetException when the provider closes the
    // connection first, ExchangeStoppedException when a stop ended the exchange.
    Poco::JSON::Array::Ptr getDirectory(const ember::OidPath& path, int timeoutSeconds);
    TreeFetchBudget& budget() { return budget_; }

private:
    enum class Step { Idle, Reply, Closed, OverBudget };
    Step readStep(int waitMs);
    void onMessage(const uint8_t* message, std::size_t size);
    void throwIfStopped() const;

    TreeFetchBudget& budget_;
    Poco::Net::StreamSocket socket;
    std::optional<ShutdownHandle> stop_;
    CapturingDomReader reader;
    ember::S101Decoder decoder;
};

} // namespace tvq::nodes
