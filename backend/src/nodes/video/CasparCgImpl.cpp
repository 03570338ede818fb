#include "nodes/video/CasparCgImpl.h"

#include "core/PrintablePreview.h"
#include "nodes/common/ActionAnswer.h"
#include "core/QuietLog.h"
#include "nodes/common/SocketClose.h"
#include "nodes/common/TreeBuilders.h"
#include "nodes/common/Utf8Cut.h"
#include "nodes/file/FileContent.h"
#include "nodes/video/AmcpProtocol.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Object.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>

#include <cstdio>

namespace tvq::nodes {

namespace {

constexpr int kReplySeconds = 2;
const char* const kFunctions[] = {"PLAY", "STOP", "CLEAR", "LOAD", "PAUSE"};

// Closes the connection on every way out of the exchange, exceptions included.
struct ConnectionCloser {
    Poco::Net::StreamSocket& socket;
    ~ConnectionCloser() { closeQuietly(socket); }
};

} // namespace

CasparCgImpl::CasparCgImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                           Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

const NodeTypeInfo& CasparCgImpl::typeInfo() {
    static const NodeTypeInfo info{"casparcg", "CasparCG",
                                   "CasparCG playout (AMCP over TCP).",
                                   5250, Tcp, InOut};
    return info;
}

std::string CasparCgImpl::type() const { return typeInfo().type; }
std::string CasparCgImpl::displayName() const { return typeInfo().displayName; }
NodeTransport CasparCgImpl::transport() const { return typeInfo().transport; }
NodeDirection CasparCgImpl::direction() const { return typeInfo().direction; }

void sendAmcpCommand(Poco::Net::StreamSocket& socket, const std::string& command) {
    const std::string line = command + "\r\n";
    socket.sendBytes(line.data(), static_cast<int>(line.size()));
}

std::string readAmcpReply(Poco::Net::StreamSocket& socket, int timeoutSeconds) {
    std::string reply;
    try {
        socket.setReceiveTimeout(Poco::Timespan(timeoutSeconds, 0));
        const auto start = std::chrono::steady_clock::now();
        const auto limit = std::chrono::milliseconds(static_cast<int64_t>(timeoutSeconds) * 1000);
        char buffer[4096];
        for (;;) {
            const int n = socket.receiveBytes(buffer, sizeof buffer);
            if (n <= 0) break;
            reply.append(buffer, static_cast<std::size_t>(n));
            const auto elapsed = std::chrono::steady_clock::now() - start;
            if (amcpReplyComplete(reply, std::chrono::duration_cast<std::chrono::microseconds>(elapsed))) break;
            if (std::chrono::duration_cast<std::chrono::milliseconds>(elapsed) > limit) break;
        }
    } catch (...) {
        // A time-out or a broken connection ends the reply with what has come.
    }
    return reply;
}

Poco::Net::StreamSocket CasparCgImpl::openConnection() const {
    Poco::Net::StreamSocket socket;
    socket.connect(Poco::Net::SocketAddress(host(), port()),
                   Poco::Timespan(static_cast<long>(kConnectTimeout.count()), 0));
    socket.setNoDelay(true);
    socket.setSendTimeout(Poco::Timespan(2, 0));
    return socket;
}

bool CasparCgImpl::connect() {
    setState(Connecting);
    std::string reply;
    try {
        Poco::Net::StreamSocket socket = openConnection();
        ConnectionCloser closer{socket};
        sendAmcpCommand(socket, "INFO");
        reply = readAmcpReply(socket, kReplySeconds);
    } catch (const Poco::Exception& e) {
        logQuietly(logger(), Poco::Message::PRIO_WARNING, "CasparCG connect failed: " + e.displayText());
        setState(Failed);
        return false;
    } catch (...) {
        setState(Failed);
        return false;
    }
    if (reply.empty()) {
        // Something accepted the connection but said nothing: not a CasparCG server.
        setState(Failed);
        return false;
    }
    setState(Connected);
    logQuietly(logger(), Poco::Message::PRIO_INFORMATION,
               "CasparCG connected: " + host() + ":" + std::to_string(port()));
    return true;
}

Poco::JSON::Array::Ptr CasparCgImpl::tree() {
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    try {
        Poco::Net::StreamSocket socket = openConnection();
        ConnectionCloser closer{socket};
        sendAmcpCommand(socket, "INFO");
        const auto channels = amcpChannels(splitReplyLines(readAmcpReply(socket, kReplySeconds)));
        Poco::JSON::Array::Ptr channelLeaves = new Poco::JSON::Array;
        for (const auto& channel : channels)
            addLeaf(channelLeaves, sanitizeUtf8("ch" + channel.number), "string", sanitizeUtf8(channel.value), true);
        addFolder(children, "channels", channelLeaves);

        sendAmcpCommand(socket, "VERSION");
        if (const auto version = amcpVersion(splitReplyLines(readAmcpReply(socket, kReplySeconds))))
            addLeaf(children, "version", "string", sanitizeUtf8(*version), true);

        for (const char* function : kFunctions) {
            const std::string name = function;
            addFunctionLeaf(children, name, "/" + name,
                            "AMCP " + name + " \xE2\x80\x94 full command via tvq.node.send(node, '/" + name +
                                "', '<argstring>')");
        }
    } catch (const Poco::Exception& e) {
        addErrorLeaf(children, "Connection error: " + e.displayText());
    } catch (...) {
        addErrorLeaf(children, "Unknown connection error");
    }
    return deviceTree("CasparCG", children);
}

Poco::JSON::Object::Ptr CasparCgImpl::action(const std::string& path, const std::string& value) {
    const std::string command = amcpCommand(path, value);
    // A control byte would end the command early and let the rest through as a command of
    // its own; this holds for a command given whole as the value as much as for one built
    // from a path.
    const std::size_t bad = amcpControlBytePosition(command);
    if (bad != std::string::npos) {
        char message[80];
        std::snprintf(message, sizeof message, "control character 0x%02X at position %zu",
                      static_cast<unsigned>(static_cast<unsigned char>(command[bad])), bad);
        logQuietly(logger(), Poco::Message::PRIO_WARNING,
                   std::string("CasparCG action refused: ") + message + " (" + printablePreview(command, 200, true) +
                       ")");
        return actionFailure(std::string("refused: ") + message);
    }
    try {
        std::string reply;
        {
            Poco::Net::StreamSocket socket = openConnection();
            ConnectionCloser closer{socket};
            sendAmcpCommand(socket, command);
            reply = readAmcpReply(socket, kReplySeconds);
        }
        Poco::JSON::Object::Ptr result = new Poco::JSON::Object;
        result->set("ok", amcpReplySucceeded(reply));
        result->set("command", command);
        // Cut on a character boundary so the answer stays valid UTF-8.
        result->set("response", sanitizeUtf8(reply.substr(0, utf8CutLength(reply, kMaxResponse))));
        return result;
    } catch (const Poco::Exception& e) {
        return actionFailure(e.displayText());
    } catch (...) {
        return actionFailure("unknown");
    }
}

} // namespace tvq::nodes
