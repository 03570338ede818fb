/*
 * Moves the process into a new network namespace with unshare(), then sets that namespace up by
 * running ip and sysctl through the shell. enter() has to succeed before addVethPair(), because
 * the commands act on whichever namespace the process is in. A failing command ends the sequence
 * and leaves its text in error_.
 */
#include "support/NetNamespace.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tvq::test {

namespace {

bool writeFile(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

} // namespace

bool NetNamespace::run(const std::string& command) {
    const int rc = std::system((command + " >/dev/null 2>&1").c_str());
    if (rc != 0) error_ = "command failed: " + command;
    return rc == 0;
}

bool NetNamespace::enter() {
    // Read before unshare(): inside a new user namespace with no map yet, both calls would return
    // the overflow id instead of the caller's own.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNET) != 0) {
            error_ = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
            return false;
        }
    } else {
        // Asked for together, the user namespace is created first and grants the capability that
        // the network namespace needs.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            error_ = std::string("unshare(CLONE_NEWUSER|CLONE_NEWNET): ") + std::strerror(errno);
            return false;
        }
        // The kernel accepts an unprivileged gid_map write only once setgroups is denied, so this
        // comes first.
        writeFile("/proc/self/setgroups", "deny");
        // Maps one id, root inside to the caller outside: uid 1000 writes "0 1000 1".
        if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            error_ = "cannot write the user namespace's id maps";
            return false;
        }
    }
    return run("ip link set lo up");
}

bool NetNamespace::addVethPair(const std::string& a, const std::string& addressA, const std::string& b,
                               const std::string& addressB) {
    // Both links are up before the route is added, since a route needs a device that is up. The
    // kernel applies the larger of the "all" and per-device rp_filter values, so both are set to
    // 0.
    return run("ip link add " + a + " type veth peer name " + b) &&
           run("ip addr add " + addressA + "/24 dev " + a) && run("ip addr add " + addressB + "/24 dev " + b) &&
           run("ip link set " + a + " up multicast on") && run("ip link set " + b + " up multicast on") &&
           run("ip route add 224.0.0.0/4 dev " + a) &&
           // Both ends live here: accept datagrams whose source is one of our own addresses.
           run("sysctl -qw net.ipv4.conf.all.accept_local=1 net.ipv4.conf.all.rp_filter=0") &&
           run("sysctl -qw net.ipv4.conf." + a + ".accept_local=1 net.ipv4.conf." + b + ".accept_local=1") &&
           run("sysctl -qw net.ipv4.conf." + a + ".rp_filter=0 net.ipv4.conf." + b + ".rp_filter=0");
}

} // namespace tvq::test
