/*
 * Talks to a Modbus TCP device through libmodbus, with a fresh connection for every connect,
 * action and tree read. Each operation builds a ModbusSession on the stack, connects it, and calls
 * bounded() before each library request so that no request outlives the operation's deadline or
 * starts once the service is stopping. Failures travel through errno: the session sets it where it
 * refuses by itself, the library sets it otherwise, and lastError() turns it into the text that is
 * logged or answered. Tree reads pass through treeGate_, which the node keeps between calls.
 */
#include "nodes/control/ModbusTcpImpl.h"

#include "nodes/common/ActionAnswer.h"
#include "core/DeviceExchanges.h"
#include "nodes/common/DeadlineSocket.h"
#include "nodes/common/ExchangeDeadline.h"
#include "nodes/common/SplitPath.h"
#include "core/QuietLog.h"
#include "nodes/common/TreeBuilders.h"
#include "nodes/common/ValueFolders.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Object.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Timespan.h>
#include <modbus/modbus.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

namespace tvq::nodes {

namespace {

// A larger n is cut to this and not refused: /read/holding/0/500 answers with 125 values.
constexpr int kMaxReadCount = 125;
// The folder names in readTree spell this range out as [0..15], so they must change together with
// it.
constexpr int kTreeCount = 16;
const char* const kUnsupported = "unsupported path; expected /register/<a>, /coil/<a>, /read/<kind>/<a>/<n>";

// One libmodbus context for one operation, on a connection of its own that is closed on every
// way out. The connection is a deadline socket handed to the library: the library only reads
// and writes it, and the service's stop or the operation's deadline shut down only what that
// socket owns, never a descriptor number the library may have closed and the system given to
// another socket. Before each library call `bounded` sets its wait to the response timeout or
// to what the operation's deadline leaves, whichever is less. No wait of its own between bytes:
// the whole answer must come within that wait, so a device that hands its reply out byte by
// byte cannot stretch it.
class ModbusSession {
public:
    // Opens nothing yet: the context and the socket are only prepared, and the caller must check
    // get() for null and then call connect().
    ModbusSession(const std::string& host, uint16_t port, std::chrono::milliseconds budget)
        : ctx_(modbus_new_tcp(host.c_str(), port)), host_(host), port_(port), deadline_(budget),
          socket_(deadlineSocket(deadline_)) {
        // Zero in both parts switches the library's byte timeout off, leaving the response timeout
        // to cover the whole answer.
        if (ctx_) modbus_set_byte_timeout(ctx_, 0, 0);
    }
    ~ModbusSession() {
        if (!ctx_) return;
        // Detaches the descriptor from the context, because socket_ still owns it and is destroyed
        // only after this body ends.
        modbus_set_socket(ctx_, -1); // the socket closes itself
        modbus_free(ctx_);
    }
    ModbusSession(const ModbusSession&) = delete;
    ModbusSession& operator=(const ModbusSession&) = delete;

    modbus_t* get() const { return ctx_; }

    // Like the library's own connect: a dotted IPv4 address only; false with errno set.
    bool connect() {
        // The null check comes first because bounded() hands the context to the library.
        if (!ctx_ || !bounded()) return false;
        Poco::Net::IPAddress address;
        // The family is tested as well because tryParse also accepts IPv6 text. A host name fails
        // the parse and ends as EINVAL, with no name lookup.
        if (!Poco::Net::IPAddress::tryParse(host_, address) || address.family() != Poco::Net::IPAddress::IPv4) {
            errno = EINVAL;
            return false;
        }
        try {
            // Waits at most kResponseWait, the same limit as for one answer.
            socket_.connect(Poco::Net::SocketAddress(address, port_), kResponseWait);
            socket_.setNoDelay(true);
        } catch (const Poco::Exception& e) {
            // Callers read only errno, so the exception is mapped to one: a service stop wins and
            // reports ECANCELED, then a positive system code is kept, and anything else counts as
            // a time-out.
            errno = DeviceExchanges::process().stopping() ? ECANCELED : (e.code() > 0 ? e.code() : ETIMEDOUT);
            return false;
        }
        // From here the library exchanges its requests over this descriptor, while socket_ keeps
        // ownership.
        return modbus_set_socket(ctx_, socket_.impl()->sockfd()) == 0;
    }

    // Sets the wait of the next library call; false, with the library's time-out error, once
    // the deadline has passed.
    bool bounded() {
        // Checked before every request, so a stop that comes between two reads of a tree prevents
        // the next one.
        if (DeviceExchanges::process().stopping()) {
            errno = ECANCELED;
            return false;
        }
        Poco::Timespan wait;
        try {
            // With 700 ms left of the budget the wait is 700 ms, not 1500; left() throws once
            // nothing remains.
            wait = std::min(kResponseWait, deadline_.left());
        } catch (const Poco::TimeoutException&) {
            errno = ETIMEDOUT;
            return false;
        }
        // The library takes whole seconds and the remaining microseconds separately: 1500 ms goes
        // in as 1 and 500000.
        modbus_set_response_timeout(ctx_, static_cast<uint32_t>(wait.totalSeconds()),
                                    static_cast<uint32_t>(wait.useconds()));
        return true;
    }

private:
    // The public limit in Poco's unit: 1500 ms becomes 1500000 microseconds.
    static inline const Poco::Timespan kResponseWait{
        std::chrono::duration_cast<std::chrono::microseconds>(ModbusTcpImpl::kResponseTimeout).count()};

    modbus_t* ctx_;
    const std::string host_;
    const uint16_t port_;
    // Must stay declared before socket_: members are built in declaration order, and the socket is
    // made from this deadline.
    const ExchangeDeadline deadline_;
    Poco::Net::StreamSocket socket_;
};

// Reads errno as it stands now, so call it right after the failed step, before another call can
// overwrite it.
std::string lastError() { return modbus_strerror(errno); }

// Base-10 integer as std::stoi reads it (leading blanks, sign, trailing rest ignored).
std::optional<int> parseInt(const std::string& text) {
    // The catch covers both text without a leading number and a number too large for int; "12abc"
    // still gives 12.
    try {
        return std::stoi(text);
    } catch (...) {
        return std::nullopt;
    }
}

// Must run before a cast to uint16_t, which would silently turn 70000 into 4464.
bool inUint16(int v) { return v >= 0 && v <= 0xFFFF; }

// Echoes the value that was sent, not one read back from the device: a number for a register, a
// boolean for a coil.
Poco::JSON::Object::Ptr written(const Poco::Dynamic::Var& value) {
    Poco::JSON::Object::Ptr answer = new Poco::JSON::Object;
    answer->set("ok", true);
    answer->set("written", value);
    return answer;
}

template <typename T>
Poco::JSON::Object::Ptr valuesAnswer(const std::vector<T>& items) {
    Poco::JSON::Array::Ptr values = new Poco::JSON::Array;
    for (T item : items) {
        // The element type picks the JSON form: bits arrive as uint8_t and become booleans,
        // registers arrive as uint16_t and become numbers.
        if constexpr (std::is_same_v<T, uint8_t>)
            values->add(item != 0);
        else
            values->add(static_cast<int>(item));
    }
    Poco::JSON::Object::Ptr answer = new Poco::JSON::Object;
    answer->set("ok", true);
    answer->set("values", values);
    return answer;
}

// Expects a connected session and a count from 1 to kMaxReadCount, since the buffers are sized
// from it and the library fills them up to it. Registers and bits take separate branches because
// the library stores them in different element types.
Poco::JSON::Object::Ptr readBlock(ModbusSession& session, const std::string& kind, int address, int count) {
    modbus_t* ctx = session.get();
    if (kind == "holding" || kind == "input") {
        std::vector<uint16_t> registers(static_cast<std::size_t>(count));
        // A refusal by bounded() becomes -1, the library's own failure result, so a single
        // comparison handles both and errno already holds the reason.
        const int got = !session.bounded()  ? -1
                        : kind == "holding" ? modbus_read_registers(ctx, address, count, registers.data())
                                            : modbus_read_input_registers(ctx, address, count, registers.data());
        if (got != count) return actionFailure("read: " + lastError());
        return valuesAnswer(registers);
    }
    if (kind == "coil" || kind == "discrete") {
        std::vector<uint8_t> bits(static_cast<std::size_t>(count));
        const int got = !session.bounded() ? -1
                        : kind == "coil"   ? modbus_read_bits(ctx, address, count, bits.data())
                                           : modbus_read_input_bits(ctx, address, count, bits.data());
        if (got != count) return actionFailure("read: " + lastError());
        return valuesAnswer(bits);
    }
    return actionFailure("kind must be holding|input|coil|discrete");
}

// Adds a plain message line: the leaf gets a name and a type but no path.
void addInfo(Poco::JSON::Array::Ptr children, const std::string& name, const char* type) {
    Poco::JSON::Object::Ptr leaf = new Poco::JSON::Object;
    leaf->set("name", name);
    leaf->set("type", type);
    children->add(leaf);
}

} // namespace

ModbusTcpImpl::ModbusTcpImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                             Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

const NodeTypeInfo& ModbusTcpImpl::typeInfo() {
    // Built on the first call and shared from then on; the four getters below read their answers
    // from it.
    static const NodeTypeInfo info{"modbus-tcp", "Modbus TCP",
                                   "Modbus TCP client (libmodbus). Reads holding/input regs, coils, discretes.",
                                   502, Tcp, InOut};
    return info;
}

std::string ModbusTcpImpl::type() const { return typeInfo().type; }
std::string ModbusTcpImpl::displayName() const { return typeInfo().displayName; }
NodeTransport ModbusTcpImpl::transport() const { return typeInfo().transport; }
NodeDirection ModbusTcpImpl::direction() const { return typeInfo().direction; }

// Connected means that the TCP connection could be opened at this moment. The session closes it on
// return, and later operations open their own.
bool ModbusTcpImpl::connect() {
    setState(Connecting);
    ModbusSession session(host(), port(), kActionBudget);
    if (!session.get()) {
        logQuietly(logger(), Poco::Message::PRIO_WARNING, "Modbus: modbus_new_tcp failed (oom?)");
        setState(Failed);
        return false;
    }
    if (!session.connect()) {
        logQuietly(logger(), Poco::Message::PRIO_WARNING, "Modbus connect failed: " + lastError());
        setState(Failed);
        return false;
    }
    // The answer does not matter: a device may refuse address 0 or stay silent and still be there.
    uint16_t probe = 0;
    // The request is skipped when the deadline or a stop forbids it, and the state still becomes
    // Connected.
    if (session.bounded()) modbus_read_registers(session.get(), 0, 1, &probe);
    setState(Connected);
    logQuietly(logger(), Poco::Message::PRIO_INFORMATION, "Modbus connected: " + host() + ":" + std::to_string(port()));
    return true;
}

// Connects before it looks at the rest of the path, so with an unreachable device even an
// unsupported path answers with the connect error. Each branch also checks the number of segments,
// and a mismatch falls through to the unsupported answer.
Poco::JSON::Object::Ptr ModbusTcpImpl::action(const std::string& path, const std::string& value) {
    const auto segments = splitPath(path);
    if (segments.empty()) return actionFailure("empty path");
    ModbusSession session(host(), port(), kActionBudget);
    if (!session.get()) return actionFailure("connect: alloc");
    if (!session.connect()) return actionFailure("connect: " + lastError());
    modbus_t* ctx = session.get();
    const std::string& what = segments[0];

    if (what == "register" && segments.size() == 2) {
        const auto address = parseInt(segments[1]);
        const auto number = parseInt(value);
        if (!address || !number) return actionFailure("addr/value not int");
        if (!inUint16(*address) || !inUint16(*number)) return actionFailure("addr/value out of range 0..65535");
        // The library returns the number of registers written, so anything but 1 is a failure.
        if (!session.bounded() || modbus_write_register(ctx, *address, static_cast<uint16_t>(*number)) != 1)
            return actionFailure("write: " + lastError());
        logQuietly(logger(), Poco::Message::PRIO_INFORMATION, "Modbus \xE2\x86\x92 " + host() + " write reg[" +
                                                 std::to_string(*address) + "] = " + std::to_string(*number));
        return written(*number);
    }
    if (what == "coil" && segments.size() == 2) {
        const auto address = parseInt(segments[1]);
        if (!address) return actionFailure("addr not int");
        if (!inUint16(*address)) return actionFailure("addr out of range 0..65535");
        // The match is exact and case-sensitive; every other text, the empty one included, writes
        // the coil off.
        const bool on = value == "true" || value == "1" || value == "on";
        if (!session.bounded() || modbus_write_bit(ctx, *address, on ? 1 : 0) != 1)
            return actionFailure("write: " + lastError());
        logQuietly(logger(), Poco::Message::PRIO_INFORMATION, "Modbus \xE2\x86\x92 " + host() + " write coil[" +
                                                 std::to_string(*address) + "] = " + (on ? "1" : "0"));
        return written(on);
    }
    if (what == "read" && segments.size() == 4) {
        const auto address = parseInt(segments[2]);
        const auto count = parseInt(segments[3]);
        // The count is tested for presence before it is dereferenced. Zero and negative counts
        // stop here because readBlock turns the count into a buffer size.
        if (!address || !count || *count <= 0) return actionFailure("addr/n must be int, n > 0");
        if (!inUint16(*address)) return actionFailure("addr out of range 0..65535");
        return readBlock(session, segments[1], *address, std::min(*count, kMaxReadCount));
    }
    return actionFailure(kUnsupported);
}

// Passes the gate two functions: one that reads the device, and one that builds a placeholder for
// when there is no earlier tree to give.
Poco::JSON::Array::Ptr ModbusTcpImpl::tree() {
    // A silent device holds one HTTP worker: tree requests that come meanwhile get the last tree read.
    return treeGate_.read([this] { return readTree(); },
                          [] {
                              Poco::JSON::Array::Ptr busy = new Poco::JSON::Array;
                              addErrorLeaf(busy, "(the device is being read \xE2\x80\x94 no earlier answer yet)");
                              return deviceTree("Modbus TCP", busy);
                          });
}

// Always returns a tree: a failed connection becomes an error leaf under the device's root.
// Otherwise it holds whatever tables could be read, followed by the write folder, which does not
// depend on the reads.
Poco::JSON::Array::Ptr ModbusTcpImpl::readTree() {
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    ModbusSession session(host(), port(), kTreeBudget);
    if (!session.get() || !session.connect()) {
        addInfo(children, "Connection error: " + (session.get() ? lastError() : std::string("alloc failed")), "error");
        return deviceTree("Modbus TCP", children);
    }
    // The four reads share the session's deadline; one that fails does not stop the others.
    modbus_t* ctx = session.get();
    std::vector<uint16_t> registers(kTreeCount);
    // The "/register" prefix ties these rows to the action that writes a holding register. A
    // failure here leaves a visible line, while the three later reads just omit their folder.
    if (session.bounded() && modbus_read_registers(ctx, 0, kTreeCount, registers.data()) == kTreeCount)
        addIntegerFolder(children, "holding[0..15]", "/register", registers);
    else
        addInfo(children, "holding read error: " + lastError(), "info");
    // Reuses the buffer of the holding registers; that is harmless because the folder is added
    // only after a complete read has overwritten all 16 entries.
    if (session.bounded() && modbus_read_input_registers(ctx, 0, kTreeCount, registers.data()) == kTreeCount)
        addIntegerFolder(children, "input[0..15]", "/read/input", registers);
    std::vector<uint8_t> bits(kTreeCount);
    if (session.bounded() && modbus_read_bits(ctx, 0, kTreeCount, bits.data()) == kTreeCount)
        addBooleanFolder(children, "coils[0..15]", "/coil", bits);
    if (session.bounded() && modbus_read_input_bits(ctx, 0, kTreeCount, bits.data()) == kTreeCount)
        addBooleanFolder(children, "discrete[0..15]", "/read/discrete", bits);

    // These leaves show the path patterns and an example call, with <addr> left for the user to
    // fill in.
    Poco::JSON::Array::Ptr write = new Poco::JSON::Array;
    addFunctionLeaf(write, "register/<addr>", "/register/<addr>",
                    "tvq.node.send(node, '/register/<addr>', '<uint16>')  \xE2\x86\x92 write single holding");
    addFunctionLeaf(write, "coil/<addr>", "/coil/<addr>",
                    "tvq.node.send(node, '/coil/<addr>', 'true|false')    \xE2\x86\x92 write single coil");
    addFolder(children, "write", write);
    return deviceTree("Modbus TCP", children);
}

} // namespace tvq::nodes
