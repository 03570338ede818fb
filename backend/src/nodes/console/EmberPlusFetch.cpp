/*
 * Runs GetDirectory exchanges with an Ember+ provider over one blocking socket. A request goes out
 * as a single frame, then short reads feed the S101 decoder, whose messages go to the Glow reader
 * until it holds a complete root element; that is turned into JSON entries. Received bytes and
 * entries are charged to a budget the caller owns, which must outlive the connection. Exchanges
 * share the one reader, so they must run one after another.
 */
#include "nodes/console/EmberPlusFetch.h"

#include "nodes/console/EmberConnect.h"

#include "nodes/common/SocketClose.h"
#include "nodes/console/EmberTreeJson.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>

#include <chrono>

namespace tvq::nodes {

// For "/1/3", a reply of one entry with path "/1/3" and a children array yields that array, while
// a lone "/1/3/1" is already a child and the reply is returned unchanged.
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

FetchConnection::FetchConnection(const std::string& host, uint16_t port, TreeFetchBudget& budget,
                                 DeviceExchanges::Group* stop)
    : budget_(budget) {
    // Taken before connecting: a stop that comes while connecting counts for the connection as well.
    const uint64_t epoch = stop ? stop->epoch() : 0;
    socket = connectEmberSocket(host, port);
    if (stop)
        stop_.emplace(*stop, epoch);
    else
        stop_.emplace();
    stop_->watch(socket.impl()->sockfd());
}

FetchConnection::~FetchConnection() {
    stop_.reset(); // off the registry before the socket closes
    closeQuietly(socket);
}

void FetchConnection::throwIfStopped() const {
    if (stop_) stop_->registration().throwIfStopped();
    if (DeviceExchanges::process().stopping()) throw ExchangeStoppedException(DeviceExchanges::stoppingText());
}

Poco::JSON::Array::Ptr FetchConnection::getDirectory(const ember::OidPath& path, int timeoutSeconds) {
    Poco::JSON::Array::Ptr result = new Poco::JSON::Array;
    reader.resetCapture();
    // Checked before the cut, so that running out of time throws, while used-up entries or bytes
    // give an empty array.
    if (budget_.expired()) throw Poco::TimeoutException("no GetDirectory reply: " + budget_.cutReason());
    if (budget_.isCut()) return result;
    throwIfStopped();
    // No reply may be larger than what is left of the request's bytes.
    reader.setMessageLimits(budget_.bytesLeft(), kMaxTreeMessageValues);
    try {
        sendAllBytes(socket, ember::buildCommandFrame(path, ember::glow::GetDirectory));
    } catch (const Poco::Exception&) {
        // A stop can make the send fail, so it is reported as a stop first and as a network error
        // only otherwise.
        throwIfStopped();
        throw;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto limit = std::chrono::milliseconds(static_cast<int64_t>(timeoutSeconds) * 1000);
    Step step = Step::Idle;
    // Reading in 250 ms slices lets the time limits be checked between reads; a 4 s limit may thus
    // end about 250 ms late. Bytes of an unfinished reply also count as Idle, so a trickling
    // provider cannot extend the wait.
    while (!reader.root) {
        step = readStep(250);
        if (step != Step::Idle) break;
        if (std::chrono::steady_clock::now() - start > limit) break;
        if (budget_.expired()) break;
    }
    if (!reader.root) {
        throwIfStopped();
        if (step == Step::OverBudget) return result;
        if (step == Step::Closed)
            throw Poco::Net::ConnectionResetException("the provider closed the connection without a GetDirectory reply");
        if (budget_.expired()) throw Poco::TimeoutException("no GetDirectory reply: " + budget_.cutReason());
        throw Poco::TimeoutException("no GetDirectory reply within " + std::to_string(timeoutSeconds) + " s");
    }
    if (reader.root->isContainer()) appendChildNodes(result, &*reader.root, {}, &budget_.entries);
    reader.resetCapture();  // the decoded reply is not needed beyond its entries
    return result;
}

FetchConnection::Step FetchConnection::readStep(int waitMs) {
    uint8_t buffer[4096];
    try {
        socket.setReceiveTimeout(Poco::Timespan(0, waitMs * 1000));
        const int n = socket.receiveBytes(buffer, sizeof buffer);
        if (n <= 0) return Step::Closed;
        if (!budget_.addBytes(static_cast<std::size_t>(n))) return Step::OverBudget;
        decoder.feed(buffer, static_cast<std::size_t>(n),
                     [this](const uint8_t* message, std::size_t size) { onMessage(message, size); });
        // Tested before the budget, so a reply that completed is still used when it also reached a
        // limit.
        if (reader.root.has_value()) return Step::Reply;
        // A reply cut by the entry or byte limits ends the exchange with what fitted.
        return budget_.isCut() ? Step::OverBudget : Step::Idle;
    } catch (const Poco::TimeoutException&) {
        // Must precede the general handler, because TimeoutException derives from Poco::Exception
        // and a quiet slice would otherwise count as a closed connection.
        return Step::Idle;
    } catch (const Poco::Exception&) {
        return Step::Closed;
    }
}

void FetchConnection::onMessage(const uint8_t* message, std::size_t size) {
    ember::handleS101Message(message, size, reader,
                             [this] { sendAllBytes(socket, ember::encodeKeepAliveResponse()); });
}

} // namespace tvq::nodes
