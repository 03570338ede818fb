/*
 * Runs snmpd as a child process and queries it with the snmpget program. The constructor writes
 * the config, launches the agent and polls it through snmpget() until it answers, so a constructed
 * object is ready for requests. Agent and client both run with the environment from env(), which
 * keeps their state and settings inside the temporary folder.
 */
#include "peers/SnmpAgent.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/PipeStream.h>
#include <Poco/StreamCopier.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

namespace tvq::test {

namespace {

uint16_t freeUdpPort() {
    Poco::Net::DatagramSocket probe(Poco::Net::SocketAddress("127.0.0.1", 0));
    const uint16_t port = probe.address().port();
    // The port must be released here, or snmpd could not bind it.
    probe.close();
    return port;
}

} // namespace

Poco::Process::Env SnmpAgent::env() const {
    Poco::Process::Env env;
    env["SNMP_PERSISTENT_DIR"] = dir_.path() + "/state";
    env["MIBDIRS"] = dir_.path() + "/no-mibs"; // numeric OIDs only, no MIB parsing noise
    env["HOME"] = dir_.path();
    return env;
}

SnmpAgent::SnmpAgent(const std::string& community) : port_(freeUdpPort()) {
    Poco::File(dir_.path() + "/state").createDirectories();
    const std::string conf = dir_.path() + "/snmpd.conf";
    // The unnamed stream is destroyed at the end of this statement, which flushes the file before
    // snmpd is launched.
    std::ofstream(conf) << "rocommunity " << community << " 127.0.0.1\n"
                        << "sysContact " << kContact << "\n"
                        << "sysName " << kName << "\n"
                        << "sysLocation " << kLocation << "\n"
                        << "sysServices 72\n";
    // -C: no system config files; -f: stays a child of the test.
    const std::vector<std::string> args{"-f", "-C", "-c", conf, "-Lf", dir_.path() + "/snmpd.log",
                                        "udp:127.0.0.1:" + std::to_string(port_)};
    handle_ = std::make_unique<Poco::ProcessHandle>(
        Poco::Process::launch("snmpd", args, dir_.path(), nullptr, nullptr, nullptr, env()));
    // Asks for sysName.0 until a value comes back. Each of the 50 tries may take the 0.5 s client
    // timeout plus the 100 ms pause, so about 30 seconds at worst.
    for (int i = 0; i < 50; ++i) {
        if (!snmpget("1.3.6.1.2.1.1.5.0", community).empty()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    throw Poco::RuntimeException("snmpd did not answer on port " + std::to_string(port_));
}

SnmpAgent::~SnmpAgent() {
    ::kill(static_cast<pid_t>(handle_->id()), SIGTERM);
    try {
        // Reaps the agent before the members, and with them its folder, are destroyed.
        handle_->wait();
    } catch (...) {
    }
}

std::string SnmpAgent::snmpget(const std::string& oid, const std::string& community) const {
    Poco::Pipe out;
    const std::vector<std::string> args{"-v2c", "-c", community, "-t", "0.5", "-r", "0", "-Oqvnt",
                                        "127.0.0.1:" + std::to_string(port_), oid};
    Poco::ProcessHandle handle = Poco::Process::launch("snmpget", args, dir_.path(), nullptr, &out, nullptr, env());
    Poco::PipeInputStream stream(out);
    std::string text;
    // Read to the end before waiting: a child blocked on a full pipe would never exit.
    Poco::StreamCopier::copyToString(stream, text);
    if (handle.wait() != 0) return {};
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // The size check keeps a lone quote from counting as both ends. A quoted "tvq-agent" of 11
    // characters becomes the 9 inside.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return text;
}

} // namespace tvq::test
