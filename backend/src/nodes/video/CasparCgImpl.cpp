/*
 * Runs AMCP commands against a playout server, opening a connection for each task and closing it
 * at the end. The connect check, the tree read and script actions share the same three steps:
 * openConnection, sendAmcpCommand, readAmcpReply. Each task sets its own deadline and turns a
 * socket failure into its own kind of result: false, the Failed state, an error leaf or a failure
 * answer. What a reply means is decided by the AMCP protocol helpers; this code looks after time,
 * size and order.
 */
#include "nodes/video/CasparCgImpl.h"

#include "core/PrintablePreview.h"
#include "nodes/common/ActionAnswer.h"
#include "core/QuietLog.h"
#include "nodes/common/SocketClose.h"
#include "nodes/common/TreeBuilders.h"
#include "core/Utf8Cut.h"
#include "nodes/file/FileContent.h"
#include "nodes/video/AmcpProtocol.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Object.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>

#include <cstdio>

namespace tvq::nodes {

namespace {

// Together with the 3 s connect timeout this fills the budgets exactly: 3 + 2 = 5 s for a probe or
// an action, 3 + 2 + 2 = 7 s for a tree with its two replies.
constexpr int kReplySeconds = 2;
const char* const kFunctions[] = {"PLAY", "STOP", "CLEAR", "LOAD", "PAUSE"};

// Closes the connection on every way out of the exchange, exceptions included.
struct ConnectionCloser {
    // Only a reference, so the closer has to be declared after its socket: locals are destroyed in
    // reverse order, and the socket must still exist when the closer runs.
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

// Checks nothing itself: the command must come without a line end, and text from outside must have
// been screened for control bytes before, as action() does.
void sendAmcpCommand(Poco::Net::StreamSocket& socket, const std::string& command) {
    const std::string line = command + "\r\n";
    socket.sendBytes(line.data(), static_cast<int>(line.size()));
}

CappedReply readAmcpReply(Poco::Net::StreamSocket& socket, int timeoutSeconds, std::size_t cap) {
    CappedReply reply;
    try {
        // The read's window counts from its start; a server that trickles cannot stretch it.
        const ExchangeDeadline window{std::chrono::seconds(timeoutSeconds)};
        // A clock of its own beside the window, because amcpReplyComplete() takes the time gone
        // by, not the time left.
        const auto start = std::chrono::steady_clock::now();
        char buffer[4096];
        for (;;) {
            // The window's end closes a reply that has no end mark: reaching it is no missed deadline,
            // so its rest is read here, not through left(), which would count it as one.
            const auto rest = std::chrono::duration_cast<std::chrono::microseconds>(
                window.end() - std::chrono::steady_clock::now());
            // The time left is worked out anew on each pass, so many small chunks share one
            // window. A window already over ends the loop before poll() could be given a negative
            // time.
            if (rest.count() <= 0 || !socket.poll(Poco::Timespan(rest.count()), Poco::Net::Socket::SELECT_READ)) break;
            const int n = socket.receiveBytes(buffer, sizeof buffer);
            // Zero bytes mean that the server has closed its side; what was collected is the
            // reply.
            if (n <= 0) break;
            // The length before this chunk tells amcpReplyComplete() how much it was already
            // shown: with 4096 bytes held and 100 more received, it gets 4196 bytes, of which 4096
            // are marked as checked.
            const std::size_t checked = reply.bytes.size();
            reply.bytes.append(buffer, static_cast<std::size_t>(n));
            // Tested after the append, so the buffer may pass the cap by up to one 4096-byte chunk
            // before it is trimmed. A reply of exactly `cap` bytes is not marked as cut.
            if (reply.bytes.size() > cap) {
                reply.bytes.resize(cap);
                reply.cut = true;
                break;
            }
            const auto elapsed = std::chrono::steady_clock::now() - start;
            if (amcpReplyComplete(reply.bytes, std::chrono::duration_cast<std::chrono::microseconds>(elapsed), checked))
                break;
        }
    } catch (...) {
        // A time-out or a broken connection ends the reply with what has come.
    }
    return reply;
}

Poco::Net::StreamSocket CasparCgImpl::openConnection(const ExchangeDeadline& deadline) const {
    Poco::Net::StreamSocket socket = deadlineSocket(deadline);
    // A host name that does not resolve throws here just as a refused connection does, so callers
    // handle both in one place.
    socket.connect(Poco::Net::SocketAddress(host(), port()),
                   Poco::Timespan(static_cast<long>(kConnectTimeout.count()), 0));
    // Commands are short and each waits for its answer, so they should not be held back to be
    // merged with later data.
    socket.setNoDelay(true);
    return socket;
}

// Leaves the node state alone and logs nothing, unlike connect().
bool CasparCgImpl::probeAnswers() {
    try {
        const ExchangeDeadline deadline(kExchangeBudget);
        Poco::Net::StreamSocket socket = openConnection(deadline);
        ConnectionCloser closer{socket};
        sendAmcpCommand(socket, "INFO");
        const CappedReply reply = readAmcpReply(socket, kReplySeconds);
        // The same three conditions that connect() tests one by one to name a reason; keep the two
        // in step.
        return !reply.bytes.empty() && !reply.cut && isAmcpStatusLine(reply.bytes);
    } catch (...) {
        return false;
    }
}

bool CasparCgImpl::connect() {
    setState(Connecting);
    // Declared outside the try block, so the reply is judged after the connection has been closed.
    CappedReply reply;
    try {
        const ExchangeDeadline deadline(kExchangeBudget);
        Poco::Net::StreamSocket socket = openConnection(deadline);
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
    // Only a status line shows a CasparCG server: a port that answers digits or other bytes
    // is something else.
    std::string reason;
    // The order decides which reason is reported: an empty reply would fail the status line test
    // too, but then the message would speak of a wrong answer instead of none.
    if (reply.bytes.empty())
        reason = "no answer to INFO within " + std::to_string(kReplySeconds) + " s";
    else if (reply.cut)
        reason = replyTooLargeText(kMaxReplyBytes);
    else if (!isAmcpStatusLine(reply.bytes))
        reason = "the answer is not an AMCP status line (" + printablePreview(reply.bytes, 80, true) + ")";
    if (!reason.empty()) {
        logQuietly(logger(), Poco::Message::PRIO_WARNING, "CasparCG connect failed: " + reason);
        setState(Failed);
        return false;
    }
    // Connected means that the server has just answered INFO; no socket stays open behind this
    // state.
    setState(Connected);
    logQuietly(logger(), Poco::Message::PRIO_INFORMATION,
               "CasparCG connected: " + host() + ":" + std::to_string(port()));
    return true;
}

Poco::JSON::Array::Ptr CasparCgImpl::tree() {
    // A slow server holds one HTTP worker: tree requests that come meanwhile get the last tree read.
    return treeGate_.read([this] { return readTree(); },
                          [] {
                              // Built only for a caller that finds a read under way and no earlier
                              // tree to be given.
                              Poco::JSON::Array::Ptr busy = new Poco::JSON::Array;
                              addErrorLeaf(busy, "(the server is being read \xE2\x80\x94 no earlier answer yet)");
                              return deviceTree("CasparCG", busy);
                          });
}

Poco::JSON::Array::Ptr CasparCgImpl::readTree() {
    // Filled step by step outside the try block, so a failure in the second exchange still leaves
    // the channels read before it in the tree.
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    try {
        const ExchangeDeadline deadline(kTreeBudget);
        Poco::Net::StreamSocket socket = openConnection(deadline);
        ConnectionCloser closer{socket};
        sendAmcpCommand(socket, "INFO");
        const CappedReply info = readAmcpReply(socket, kReplySeconds);
        Poco::JSON::Array::Ptr channelLeaves = new Poco::JSON::Array;
        std::size_t shown = 0;
        for (const auto& channel : amcpChannels(splitReplyLines(info.bytes))) {
            // With 300 channels `shown` reaches 257 and the loop ends after 256 leaves; the value
            // above the limit then triggers the notice below. With exactly 256 it stays at the
            // limit and no notice appears. A cut reply shows no channels, as its last line may be
            // incomplete.
            if (info.cut || ++shown > kMaxChannels) break;
            addLeaf(channelLeaves, sanitizeUtf8("ch" + channel.number), "string", sanitizeUtf8(channel.value), true);
        }
        addFolder(children, "channels", channelLeaves);
        if (info.cut)
            addErrorLeaf(children, "INFO: " + replyTooLargeText(kMaxReplyBytes));
        else if (shown > kMaxChannels)
            addErrorLeaf(children, "channels: only the first " + std::to_string(kMaxChannels) + " are shown");

        sendAmcpCommand(socket, "VERSION");
        const CappedReply version = readAmcpReply(socket, kReplySeconds);
        // A reply without a version line simply adds no leaf; only a cut one is reported.
        if (version.cut)
            addErrorLeaf(children, "VERSION: " + replyTooLargeText(kMaxReplyBytes));
        else if (const auto line = amcpVersion(splitReplyLines(version.bytes)))
            addLeaf(children, "version", "string", sanitizeUtf8(*line), true);

        // Reached only when connecting and both sends worked, so a tree that reports a connection
        // error offers no functions.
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
        // The longest text has 35 fixed characters and up to 20 digits, which fits in 80 with its
        // end mark. Positions count from 0: a CR right after "PLAY 1-1" is reported as 0x0D at
        // position 8.
        char message[80];
        std::snprintf(message, sizeof message, "control character 0x%02X at position %zu",
                      static_cast<unsigned>(static_cast<unsigned char>(command[bad])), bad);
        logQuietly(logger(), Poco::Message::PRIO_WARNING,
                   std::string("CasparCG action refused: ") + message + " (" + printablePreview(command, 200, true) +
                       ")");
        // Refused before a connection is opened, so the server sees nothing of the command.
        return actionFailure(std::string("refused: ") + message);
    }
    // A listing grows with the server's library.
    const std::size_t cap = isAmcpListingCommand(command) ? kMaxListingReplyBytes : kMaxReplyBytes;
    // Only the size limit depends on the command: a listing has the same 2 s reply window and 5 s
    // budget as any other.
    try {
        // Lives outside the inner block, whose end closes the connection before the reply is
        // judged and copied.
        CappedReply answer;
        {
            const ExchangeDeadline deadline(kExchangeBudget);
            Poco::Net::StreamSocket socket = openConnection(deadline);
            ConnectionCloser closer{socket};
            sendAmcpCommand(socket, command);
            answer = readAmcpReply(socket, kReplySeconds, cap);
        }
        const std::string& reply = answer.bytes;
        Poco::JSON::Object::Ptr result = new Poco::JSON::Object;
        // A cut reply cannot be judged whole.
        result->set("ok", !answer.cut && amcpReplySucceeded(reply));
        if (answer.cut) result->set("error", replyTooLargeText(cap));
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
