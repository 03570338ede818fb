/*
 * Reads SNMP values in one-shot UDP exchanges and turns them into a node state, a JSON tree or a
 * JSON answer. The connection check, the tree read and the actions all go through snmpGet, which
 * opens its own socket per call, so nothing stays open in between and an action needs no earlier
 * connect. Failures travel as an empty binding list, and each caller turns that into its own kind
 * of error. Tree reads pass through a gate first; actions do not, and may run beside one.
 */
#include "nodes/control/SnmpImpl.h"

#include "nodes/common/ActionAnswer.h"
#include "core/DeviceExchanges.h"
#include "nodes/common/ShutdownHandle.h"
#include "nodes/common/ExchangeDeadline.h"
#include "core/QuietLog.h"
#include "nodes/common/TreeBuilders.h"
#include "nodes/common/ValueFolders.h"

#include <Poco/JSON/Object.h>
#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <chrono>
#include <memory>
#include <random>

namespace tvq::nodes {

namespace {

struct SystemOid {
    const char* oid;
    const char* name;
};

// The row order matters: readTree requests the OIDs in this order and names the answers by
// position, and connect probes with the first row.
const SystemOid kSystemGroup[] = {
    {"1.3.6.1.2.1.1.1.0", "sysDescr"},   {"1.3.6.1.2.1.1.2.0", "sysObjectID"}, {"1.3.6.1.2.1.1.3.0", "sysUpTime"},
    {"1.3.6.1.2.1.1.4.0", "sysContact"}, {"1.3.6.1.2.1.1.5.0", "sysName"},     {"1.3.6.1.2.1.1.6.0", "sysLocation"},
    {"1.3.6.1.2.1.1.7.0", "sysServices"},
};

// Room for one answer. What does not fit of a longer datagram is lost; the next receive does not
// deliver the rest.
constexpr std::size_t kReceiveBytes = 8192;

// The range 1 to 0x7FFFFFFF stays positive in a signed 32-bit integer. It also leaves out 0, the
// requestId an SnmpResponse starts with, so a message that broke off before its id cannot match a
// request.
uint32_t randomRequestId() {
    // Held by pointer: a generator in place (5 KB) would be zeroed into the static TLS of
    // every thread of the process, thousands of node threads that never ask for one.
    thread_local std::unique_ptr<std::mt19937> generator;
    // Seeded once per thread, on the first request; since no thread shares its generator, no lock
    // is needed.
    if (!generator) generator = std::make_unique<std::mt19937>(std::random_device{}());
    return std::uniform_int_distribution<uint32_t>(1, 0x7FFFFFFF)(*generator);
}

// Runs of separators give no empty entries: in "1.3.6, 1.3.7" the comma stores the first OID, the
// blank finds nothing collected, and the second OID is stored after the loop. OIDs are not checked
// here.
std::vector<std::string> splitOids(const std::string& text) {
    std::vector<std::string> oids;
    std::string current;
    for (char c : text) {
        if (c == ',' || c == ' ') {
            if (!current.empty()) oids.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) oids.push_back(current);
    return oids;
}

} // namespace

SnmpImpl::SnmpImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                   Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

// Built on the first call and kept until the process ends, so the returned reference stays valid
// for callers.
const NodeTypeInfo& SnmpImpl::typeInfo() {
    static const NodeTypeInfo info{"snmp", "SNMP",
                                   "SNMP v2c GET (hand-rolled BER) on UDP/161. Polls MIB-II system group.",
                                   161, Udp, Out};
    return info;
}

std::string SnmpImpl::type() const { return typeInfo().type; }
std::string SnmpImpl::displayName() const { return typeInfo().displayName; }
NodeTransport SnmpImpl::transport() const { return typeInfo().transport; }
NodeDirection SnmpImpl::direction() const { return typeInfo().direction; }

std::string SnmpImpl::community() const { return password().empty() ? "public" : password(); }

std::vector<SnmpVarbind> SnmpImpl::snmpGet(const std::string& host, uint16_t port, const std::string& community,
                                           const std::vector<std::string>& oids, int timeoutMs) {
    // One wait for the whole exchange: answers to other requests do not restart it, and once
    // it has passed left() throws and the exchange gives nothing.
    const ExchangeDeadline deadline{std::chrono::milliseconds(timeoutMs)};
    try {
        const Poco::Net::SocketAddress agent(host, port);
        // The socket takes the address family of the resolved host, so an IPv6 agent gets an IPv6
        // socket.
        Poco::Net::DatagramSocket socket(agent.family());
        // The service's stop ends the wait for the answer at once.
        ShutdownHandle stopWaits;
        stopWaits.watch(socket.impl()->sockfd());
        // Checked after the socket is being watched: a stop that came earlier is seen here, a
        // later one reaches the watched socket. In the reverse order a stop between the two steps
        // could be missed.
        if (DeviceExchanges::process().stopping()) return {};
        // Connected: the kernel drops datagrams from any other address or port.
        socket.connect(agent);
        const uint32_t requestId = randomRequestId();
        const BerBytes request = encodeSnmpGetRequest(community, oids, requestId);
        // Sent once, without a repeat: if the request or its answer gets lost, the loop below runs
        // into the deadline.
        socket.sendBytes(request.data(), static_cast<int>(request.size()));

        std::vector<uint8_t> buffer(kReceiveBytes);
        for (;;) {
            // Set anew on each pass to the time that remains: with 1500 ms in all and a foreign
            // answer after 400 ms, the next wait is at most 1100 ms.
            socket.setReceiveTimeout(deadline.left());
            const int n = socket.receiveBytes(buffer.data(), static_cast<int>(buffer.size()));
            if (n < 1 || DeviceExchanges::process().stopping()) return {};
            // `complete` is not asked for: a message with the right id counts even if it broke off
            // later, with the bindings read so far. One without bindings is passed over and the
            // wait goes on.
            SnmpResponse response = decodeSnmpMessage(buffer.data(), static_cast<std::size_t>(n));
            // A late answer to an earlier request is not this one's.
            if (response.requestId == static_cast<int64_t>(requestId) && !response.bindings.empty())
                return std::move(response.bindings);
        }
    } catch (...) {
        // An unknown host, a socket error and a timeout all end here, so callers cannot tell them
        // apart.
        return {};
    }
}

// Connected means that the agent answered one request for the first system OID, nothing more; no
// session or socket is kept.
bool SnmpImpl::connect() {
    setState(Connecting);
    const auto bindings = snmpGet(host(), port(), community(), {kSystemGroup[0].oid}, kTimeoutMs);
    if (!bindings.empty()) {
        setState(Connected);
        logQuietly(logger(), Poco::Message::PRIO_INFORMATION, "SNMP connected: " + host() + " - " + bindings[0].value);
        return true;
    }
    logQuietly(logger(), Poco::Message::PRIO_WARNING, "SNMP connect failed: no response from " + host());
    setState(Failed);
    return false;
}

Poco::JSON::Array::Ptr SnmpImpl::tree() {
    // A silent agent holds one HTTP worker: tree requests that come meanwhile get the last tree read.
    return treeGate_.read([this] { return readTree(); },
                          [] {
                              Poco::JSON::Array::Ptr busy = new Poco::JSON::Array;
                              addErrorLeaf(busy, "(the agent is being read \xE2\x80\x94 no earlier answer yet)");
                              return deviceTree("SNMP", busy);
                          });
}

// Gives a tree even without an answer: an error leaf then takes the place of the system folder,
// and the two function leaves are still added.
Poco::JSON::Array::Ptr SnmpImpl::readTree() {
    std::vector<std::string> oids;
    for (const auto& row : kSystemGroup) oids.emplace_back(row.oid);
    const auto bindings = snmpGet(host(), port(), community(), oids, kTimeoutMs);

    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    if (bindings.empty()) {
        Poco::JSON::Object::Ptr error = new Poco::JSON::Object;
        error->set("name", "(no response \xE2\x80\x94 wrong community / not reachable)");
        error->set("type", "error");
        children->add(error);
    } else {
        Poco::JSON::Array::Ptr system = new Poco::JSON::Array;
        // The agent decides how many bindings come back, so the shorter list sets the limit: three
        // bindings give sysDescr, sysObjectID and sysUpTime.
        const std::size_t rows = std::min(bindings.size(), std::size(kSystemGroup));
        for (std::size_t i = 0; i < rows; ++i) {
            Poco::JSON::Object::Ptr leaf = new Poco::JSON::Object;
            leaf->set("name", std::string(kSystemGroup[i].name));
            leaf->set("type", "string");
            leaf->set("readonly", true);
            leaf->set("value", bindings[i].value);
            // A path that action() accepts as it stands, so one leaf can be read again by itself.
            leaf->set("path", std::string("/get/") + kSystemGroup[i].oid);
            system->add(leaf);
        }
        addFolder(children, "system", system);
    }
    addFunctionLeaf(children, "get", "/get",
                    "tvq.node.send(node, '/get', '<oid>')  \xE2\x86\x92 liefert Wert in 'response'");
    addFunctionLeaf(children, "get-multi", "/get-multi", "tvq.node.send(node, '/get-multi', 'oid1,oid2,...')");
    return deviceTree("SNMP", children);
}

Poco::JSON::Object::Ptr SnmpImpl::action(const std::string& path, const std::string& value) {
    // Strips leading slashes: "/get" becomes "get". For a path of slashes only, find_first_not_of
    // gives npos; min turns that into the size, so substr gives an empty command instead of
    // throwing.
    const std::string command = path.substr(std::min(path.find_first_not_of('/'), path.size()));
    std::vector<std::string> oids;
    if (command == "get") {
        if (value.empty()) return actionFailure("value must be OID");
        oids.push_back(value);
    } else if (command == "get-multi") {
        oids = splitOids(value);
        if (oids.empty()) return actionFailure("no OIDs");
    } else if (command.rfind("get/", 0) == 0) {
        // Drops the four characters "get/"; the OID comes from the path and `value` is ignored.
        oids.push_back(command.substr(4));
    } else {
        return actionFailure("unsupported path");
    }
    const auto bindings = snmpGet(host(), port(), community(), oids, kTimeoutMs);
    if (bindings.empty()) return actionFailure("no response or decode failed");
    Poco::JSON::Array::Ptr varbinds = new Poco::JSON::Array;
    for (const auto& binding : bindings) {
        Poco::JSON::Object::Ptr entry = new Poco::JSON::Object;
        // The OID is the one from the answer, so a caller can match values by OID even if fewer
        // come back than were asked for.
        entry->set("oid", binding.oid);
        entry->set("value", binding.value);
        varbinds->add(entry);
    }
    Poco::JSON::Object::Ptr answer = new Poco::JSON::Object;
    answer->set("ok", true);
    answer->set("varbinds", varbinds);
    return answer;
}

} // namespace tvq::nodes
