/*
 * Turns writes from rules into OSC datagrams for one fixed target. `connect` resolves the host and
 * binds a socket; `set` derives the address from the path, puts the value into it where "@value"
 * asks for that, checks the result and hands it to `sendMessage`. `action` is `set` with an answer
 * object. Two mutexes split the state: one covers socket and target, the other the counters that
 * `tree` shows, so reading the tree does not wait for a send.
 */
#include "nodes/message/OscImpl.h"

#include "core/PrintablePreview.h"
#include "nodes/common/ActionAnswer.h"
#include "nodes/common/SocketClose.h"
#include "nodes/message/OscPacket.h"
#include "nodes/common/TreeBuilders.h"
#include "nodes/file/FileContent.h"

#include <Poco/Exception.h>

namespace tvq::nodes {

namespace {

std::string preview(const std::string& text) { return printablePreview(text, 120, false); }

} // namespace

OscImpl::OscImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                 Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

// The qualified name states which version runs, since virtual calls in a destructor no longer
// reach a derived class.
OscImpl::~OscImpl() { OscImpl::disconnect(); }

const NodeTypeInfo& OscImpl::typeInfo() {
    static const NodeTypeInfo info{
        "osc",
        "OSC",
        "Sendet OSC 1.0 ueber UDP als Rule-Ziel an die Module eines Playout-Systems. Nur Senden, kein Empfang; der "
        "Port wird je empfangendem Modul gewaehlt, voreingestellt ist 9253.",
        9253,
        Osc,
        Out};
    return info;
}

std::string OscImpl::type() const { return typeInfo().type; }
std::string OscImpl::displayName() const { return typeInfo().displayName; }
NodeTransport OscImpl::transport() const { return typeInfo().transport; }
NodeDirection OscImpl::direction() const { return typeInfo().direction; }

// UDP has no handshake and nothing is sent here: Connected means that the host name resolved and a
// local socket could be bound, not that the target listens.
bool OscImpl::connect() {
    setState(Connecting);
    try {
        Poco::Net::SocketAddress target(host(), port());
        // The socket has to be of the target's address family, as an IPv4 socket cannot send to an
        // IPv6 address.
        const bool v6 = target.family() == Poco::Net::SocketAddress::IPv6;
        auto socket = std::make_unique<Poco::Net::DatagramSocket>(v6 ? Poco::Net::SocketAddress::IPv6
                                                                     : Poco::Net::SocketAddress::IPv4);
        // The wildcard address with port 0 lets the system pick the interface and a free local
        // port.
        const Poco::Net::SocketAddress local(v6 ? "::" : "0.0.0.0", 0);
        if (v6)
            socket->impl()->bind6(local, true, false, false);
        else
            socket->bind(local, true, false);
        // The new socket is finished before the lock is taken, and socket and target change
        // together, so a send never pairs an old socket with a new target of the other family. A
        // failure further up leaves both members as they were.
        std::lock_guard<std::mutex> lock(socketMutex_);
        target_ = target;
        socket_ = std::move(socket);
    } catch (const Poco::Exception& e) {
        logger().warning("OSC connect failed: " + e.displayText());
        setState(Failed);
        return false;
    } catch (...) {
        setState(Failed);
        return false;
    }
    setState(Connected);
    try {
        logger().information("OSC target: osc://" + host() + ":" + std::to_string(port()) +
                             " (senden; beim Ziel muss OSC eingeschaltet und dieser Rechner erlaubt sein)");
    } catch (...) {
    }
    return true;
}

void OscImpl::disconnect() {
    {
        // The lock waits for a send in progress, so the socket is not released under it.
        std::lock_guard<std::mutex> lock(socketMutex_);
        releaseQuietly(socket_);
    }
    StubNode::disconnect();
}

bool OscImpl::sendMessage(const std::string& address, const std::string& value, std::string& description) {
    // `set` tests the state before it takes the mutex, so a `disconnect` can come in between; the
    // socket is therefore tested again here.
    if (!socket_) return false;
    const std::string packet = encodeOscMessage(address, value, description);
    try {
        // Success means the datagram was handed to the system. UDP does not report whether it
        // arrived.
        socket_->sendTo(packet.data(), static_cast<int>(packet.size()), target_);
    } catch (const Poco::Exception& e) {
        logger().warning("OSC send failed (" + address + "): " + e.displayText());
        return false;
    } catch (...) {
        return false;
    }
    return true;
}

// Returns true when the message was sent, and also when an empty value for "@value" means there is
// nothing to send.
bool OscImpl::set(const std::string& path, const std::string& rawValue) {
    if (state() != Connected) {
        logger().warning("OSC set: not connected");
        return false;
    }
    std::string address = path;
    // Only a whole "/OSC" segment is removed: "/OSC/cart/3/play" becomes "/cart/3/play", while
    // "/OSCAR/x" stays as it is. A bare "/OSC" leaves an empty address, which the validity check
    // below refuses.
    if (path.compare(0, 4, "/OSC") == 0 && (path.size() == 4 || path[4] == '/')) address = path.substr(4);

    std::string value = rawValue;
    bool substituted = false;
    if (hasValueSegment(address)) {
        // Leading slashes are dropped because the address already has one before "@value": for
        // "/cart/@value/play" both "3" and "/3" give "/cart/3/play". A value of slashes only
        // becomes empty.
        const std::size_t first = value.find_first_not_of('/');
        value.erase(0, first == std::string::npos ? value.size() : first);
        if (value.empty()) {
            // The level is asked first so that the text is built only when it will be logged. The
            // call counts as success, but `sent_` stays unchanged.
            if (logger().information())
                logger().information("OSC @value: leerer Wert — keine Nachricht ('" + preview(path) + "')");
            return true;
        }
        // Inner single slashes are allowed, so "3/play" fills two segments; "3//play" and "3/"
        // would leave an empty one. `back()` is defined here because an empty value has already
        // returned.
        if (value.find("//") != std::string::npos || value.back() == '/') {
            logger().warning("OSC set: der Rule-Wert '" + preview(value) + "' ergibt ein leeres Adresssegment ('" +
                             preview(path) + "') — nichts gesendet");
            return false;
        }
        address = substituteValue(address, value);
        // The value is now part of the address, and an empty value makes the encoder send no
        // argument.
        value.clear();
        substituted = true;
    }
    // Runs after the substitution so that it also covers characters the value brought in, such as
    // a space or '#'.
    if (!isValidOscAddress(address)) {
        std::string text = "OSC set: keine gueltige Adresse '" + preview(substituted ? address : path) + "'";
        if (substituted) text += " (aus '" + preview(path) + "' mit dem Rule-Wert eingesetzt)";
        text += " — erwartet wird ein Pfad wie /cart/3/play (ohne Leerzeichen und ohne # * , ? [ ] { })";
        logger().warning(text);
        return false;
    }
    std::string description;
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(socketMutex_);
        ok = sendMessage(address, value, description);
    }
    // Only sent messages are recorded, after the socket mutex is released, so the two locks are
    // not nested.
    if (ok) {
        std::lock_guard<std::mutex> lock(statsMutex_);
        ++sent_;
        lastAddress_ = address;
        lastArgs_ = description;
    }
    return ok;
}

Poco::JSON::Object::Ptr OscImpl::action(const std::string& path, const std::string& value) {
    const bool ok = static_cast<INode*>(this)->set(path, value);
    return actionAnswer(ok, "OSC action failed (path '" + path + "')");
}

Poco::JSON::Array::Ptr OscImpl::tree() {
    // Copies the record under the lock and builds the tree from the copies.
    uint64_t sent = 0;
    std::string lastAddress, lastArgs;
    {
        std::lock_guard<std::mutex> lock(statsMutex_);
        sent = sent_;
        lastAddress = lastAddress_;
        lastArgs = lastArgs_;
    }
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    addLeaf(children, "state", "string", nodeStateText(state()), true);
    addLeaf(children, "target", "string", "osc://" + host() + ":" + std::to_string(port()), true);
    addLeaf(children, "sent", "integer", std::to_string(sent), true);
    // The address check lets bytes from 0x80 up through and a string argument may hold arbitrary
    // bytes, so both are made valid UTF-8 for the tree.
    addLeaf(children, "lastAddress", "string", sanitizeUtf8(lastAddress), true);
    addLeaf(children, "lastArgs", "string", sanitizeUtf8(lastArgs), true);
    return deviceTree("OSC", children);
}

} // namespace tvq::nodes
