#pragma once
// Moves the calling test process into a network namespace of its own (and a user namespace
// when not root), so multicast and fixed ports never touch the machine's real interfaces.
// Must be called before the process starts any thread. Child processes inherit it.

#include <string>

namespace tvq::test {

class NetNamespace {
public:
    // Enters a fresh namespace with lo up; false (with the reason in error()) when the
    // kernel refuses, so the caller can skip.
    bool enter();
    // A veth pair a <-> b with the given IPv4 addresses (prefix /24), both up, multicast on,
    // and the mDNS group routed through a.
    bool addVethPair(const std::string& a, const std::string& addressA, const std::string& b,
                     const std::string& addressB);
    const std::string& error() const { return error_; }

private:
    bool run(const std::string& command);
    std::string error_;
};

} // namespace tvq::test
