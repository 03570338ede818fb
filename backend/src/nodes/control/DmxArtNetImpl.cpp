/*
 * Keeps a 512-channel DMX frame in memory and sends it whole over UDP whenever a channel is set or
 * a blackout or full action arrives. Connecting only prepares the socket and the target; the kept
 * frame goes out with the next change. The frame, the sequence, the socket and the target are
 * shared between caller threads under one mutex, which is held from changing the frame until the
 * packet is sent. The frame survives a disconnect, so levels set while offline are part of later
 * packets.
 */
#include "nodes/control/DmxArtNetImpl.h"

#include "nodes/common/EphemeralUdpSocket.h"
#include "nodes/common/ActionAnswer.h"
#include "core/QuietLog.h"
#include "nodes/common/SocketClose.h"
#include "nodes/common/TreeBuilders.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Object.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace tvq::nodes {

namespace {

// The leading decimal number of a text as strtol reads it; nothing without numerals or
// outside the signed 32-bit range (such a level is refused, not clamped).
std::optional<long> leadingInt32(const char* text) {
    // strtol reports overflow only through errno and leaves it alone on success, so an old ERANGE
    // must be cleared first.
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // An end pointer still at the start means no digits were read. Trailing text is accepted:
    // "12abc" gives 12.
    if (end == text || errno == ERANGE) return std::nullopt;
    // Where long has 64 bits, strtol accepts values beyond 32 bits without setting ERANGE.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return value;
}

// Numbers are tried first and clamped: "300" gives 255, "-5" gives 0 and "12.7" gives 12. A number
// outside 32 bits fails both the numeric and the word tests, so it is refused.
std::optional<uint8_t> levelFromValue(const std::string& value) {
    if (const auto number = leadingInt32(value.c_str()))
        return static_cast<uint8_t>(*number < 0 ? 0 : *number > 255 ? 255 : *number);
    if (value == "true") return 255;
    if (value == "false") return 0;
    return std::nullopt;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

DmxArtNetImpl::DmxArtNetImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                             Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

// Virtual calls in a destructor do not reach derived classes; the qualified name spells out which
// disconnect runs.
DmxArtNetImpl::~DmxArtNetImpl() { DmxArtNetImpl::disconnect(); }

const NodeTypeInfo& DmxArtNetImpl::typeInfo() {
    static const NodeTypeInfo info{"dmx", "DMX (Art-Net)",
                                   "Art-Net OpDmx output, 512 channel universe",
                                   artnet::kDefaultPort, Udp, Out};
    return info;
}

std::string DmxArtNetImpl::type() const { return typeInfo().type; }
std::string DmxArtNetImpl::displayName() const { return typeInfo().displayName; }
NodeTransport DmxArtNetImpl::transport() const { return typeInfo().transport; }
NodeDirection DmxArtNetImpl::direction() const { return typeInfo().direction; }

bool DmxArtNetImpl::connect() {
    setState(Connecting);
    try {
        // Resolving the host and creating the socket happen before the mutex is taken, so a slow
        // name lookup does not hold up threads that are sending. The address family decides which
        // kind of socket is made, since an IPv4 socket cannot send to an IPv6 target.
        Poco::Net::SocketAddress target(host(), port());
        const bool v6 = target.family() == Poco::Net::SocketAddress::IPv6;
        auto socket = std::make_unique<Poco::Net::DatagramSocket>(ephemeralUdpSocket(v6));
        // A broadcast address as the target reaches every receiver of the segment.
        socket->setBroadcast(true);
        std::unique_ptr<Poco::Net::DatagramSocket> previous;
        {
            // Target and socket change together under the mutex, so no packet leaves through a new
            // socket to an old target. The replaced socket is moved out and closed after the lock
            // is released.
            std::lock_guard<std::mutex> lock(frameMutex_);
            target_ = target;
            previous = std::exchange(socket_, std::move(socket));
        }
        previous.reset();
        setState(Connected);
    } catch (const Poco::Exception& e) {
        logQuietly(logger(), Poco::Message::PRIO_WARNING, "DMX connect failed: " + e.displayText());
        setState(Failed);
        // A failed reconnect also drops the socket of an earlier connect, so the Failed state does
        // not come with a node that still sends to the old target.
        std::lock_guard<std::mutex> lock(frameMutex_);
        socket_.reset();
        return false;
    } catch (...) {
        setState(Failed);
        std::lock_guard<std::mutex> lock(frameMutex_);
        socket_.reset();
        return false;
    }
    logQuietly(logger(), Poco::Message::PRIO_INFORMATION,
               "DMX/Art-Net target: " + host() + ":" + std::to_string(port()));
    return true;
}

void DmxArtNetImpl::disconnect() {
    {
        std::lock_guard<std::mutex> lock(frameMutex_);
        releaseQuietly(socket_);
    }
    StubNode::disconnect();
}

// Without a socket it returns before building a packet, so the sequence advances only for packets
// handed to the socket. Exceptions end here as false; callers need no handling of their own.
bool DmxArtNetImpl::sendUniverse() {
    if (!socket_) return false;
    const artnet::ArtDmxPacket packet = artnet::buildArtDmx(sequence_, subUniverse_, net_, frame_);
    ++sequence_;  // wraps from 255 to 0
    try {
        socket_->sendTo(packet.data(), static_cast<int>(packet.size()), target_);
        return true;
    } catch (const Poco::Exception& e) {
        logQuietly(logger(), Poco::Message::PRIO_WARNING, "Art-Net send failed: " + e.displayText());
    } catch (...) {
    }
    return false;
}

bool DmxArtNetImpl::set(const std::string& path, const std::string& value) {
    static const std::string kPrefix = "/DMX";
    if (path.size() <= kPrefix.size() || path.compare(0, kPrefix.size(), kPrefix) != 0) {
        logQuietly(logger(), Poco::Message::PRIO_WARNING, "DMX set: bad path '" + path + "'");
        return false;
    }
    static const std::string kChannel = "Channel-";
    // The folder name in between does not matter: in "/DMX/Channels 1-32/Channel-007" the search
    // passes over "Channels", where an "s" follows instead of the dash, and reads "007" as decimal
    // 7.
    const std::size_t at = path.find(kChannel, kPrefix.size());
    if (at == std::string::npos) return false;
    const auto channel = leadingInt32(path.c_str() + at + kChannel.size());
    if (!channel || *channel < 1 || *channel > static_cast<long>(artnet::kUniverseSize)) return false;
    const auto level = levelFromValue(value);
    if (!level) return false;
    std::lock_guard<std::mutex> lock(frameMutex_);
    // Channels count from 1, the array from 0: channel 7 is frame_[6]. The level is stored before
    // sending and stays there when the send fails.
    frame_[static_cast<std::size_t>(*channel - 1)] = *level;
    return sendUniverse();
}

Poco::JSON::Object::Ptr DmxArtNetImpl::action(const std::string& path, const std::string& value) {
    std::lock_guard<std::mutex> lock(frameMutex_);
    // The suffix includes the slash, so "/DMX/blackout" matches and "/DMXblackout" does not.
    const bool blackout = endsWith(path, "/blackout");
    if (blackout || endsWith(path, "/full")) {
        frame_.fill(blackout ? 0 : 255);
        // Read under the same lock as the send, so the failure text matches the reason:
        // sendUniverse returns false both for a missing socket and for a failed send.
        const bool connected = socket_ != nullptr;
        return actionAnswer(sendUniverse(), connected ? "Art-Net send failed" : "not connected");
    }
    return actionFailure("unknown action '" + path + "' (try /blackout, /full, or set Channel-NNN). value=" + value);
}

Poco::JSON::Array::Ptr DmxArtNetImpl::tree() {
    // A copy taken under the mutex gives the tree one consistent frame and lets senders go on
    // while the JSON is built.
    artnet::Universe levels;
    {
        std::lock_guard<std::mutex> lock(frameMutex_);
        levels = frame_;
    }
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    addIntegerLeaf(children, "subuniverse", subUniverse_, true);
    addIntegerLeaf(children, "net", net_, true);
    constexpr int kPerFolder = 32;
    char name[32];
    // 512 channels in steps of 32 make 16 folders, from "Channels 1-32" to "Channels 481-512". The
    // inner loop stays within the array only because 32 divides 512 evenly.
    for (int first = 1; first <= static_cast<int>(artnet::kUniverseSize); first += kPerFolder) {
        Poco::JSON::Array::Ptr channels = new Poco::JSON::Array;
        for (int channel = first; channel < first + kPerFolder; ++channel) {
            std::snprintf(name, sizeof(name), "Channel-%03d", channel);
            addIntegerLeaf(channels, name, levels[static_cast<std::size_t>(channel - 1)], false);
        }
        std::snprintf(name, sizeof(name), "Channels %d-%d", first, first + kPerFolder - 1);
        addFolder(children, name, channels);
    }
    return deviceTree("DMX", children);
}

} // namespace tvq::nodes
