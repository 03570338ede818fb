#pragma once
#include <Poco/Process.h>
#include <Poco/TemporaryFile.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tvq::test {

// snmpd of the test's own: its own config file (read-only community `community` for
// 127.0.0.1, fixed system contact, name and location), its own state folder and a free
// loopback UDP port. snmpget() asks the same agent with net-snmp's client as a reference.
class SnmpAgent {
public:
    static constexpr const char* kContact = "ops@example.invalid";
    static constexpr const char* kName = "tvq-agent";
    static constexpr const char* kLocation = "Rack 7, Studio B";

    explicit SnmpAgent(const std::string& community);
    ~SnmpAgent();
    SnmpAgent(const SnmpAgent&) = delete;
    SnmpAgent& operator=(const SnmpAgent&) = delete;

    uint16_t port() const { return port_; }
    // The value snmpget prints for the OID (numeric OIDs, raw time ticks, quotes removed);
    // empty when it got no answer.
    std::string snmpget(const std::string& oid, const std::string& community) const;

private:
    Poco::Process::Env env() const;

    Poco::TemporaryFile dir_;
    uint16_t port_;
    std::unique_ptr<Poco::ProcessHandle> handle_;
};

} // namespace tvq::test
