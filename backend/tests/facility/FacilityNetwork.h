#pragma once
// Moves the test process into a network namespace of its own, joined by a veth pair to a
// second namespace where the peers run, so multicast announcements and the routing protocol
// travel between two real hosts without any traffic leaving the test. Needs CAP_SYS_ADMIN;
// the environment sets it up before the first test starts a thread.

#include "support/PeerLines.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace tvq::test {

struct FacilityNetwork {
    static constexpr const char* localAddress = "10.78.0.1";
    static constexpr const char* peerAddress = "10.78.0.2";
    static constexpr uint32_t peerNumber = (10u << 24) | (78u << 16) | 2u;

    static inline pid_t holder = -1; // keeps the peers' namespace alive
    static inline bool ready = false;
    static inline std::string problem;

    static bool run(const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }

    static bool enter(std::string& why) {
        if (unshare(CLONE_NEWNET) != 0) {
            why = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
            return false;
        }
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            why = "pipe";
            return false;
        }
        holder = fork();
        if (holder == 0) {
            close(pipeFds[0]);
            prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive a crashed test
            const char ok = unshare(CLONE_NEWNET) == 0 ? '1' : '0';
            (void)!write(pipeFds[1], &ok, 1);
            close(pipeFds[1]);
            pause();
            _exit(0);
        }
        close(pipeFds[1]);
        char ok = '0';
        (void)!read(pipeFds[0], &ok, 1);
        close(pipeFds[0]);
        if (holder < 0 || ok != '1') {
            why = "peer namespace could not be made";
            return false;
        }
        const std::string pid = std::to_string(holder);
        const std::string inPeer = "nsenter -t " + pid + " -n ";
        const std::string steps[] = {
            "ip link set lo up",
            "ip link add tvq-disc-a type veth peer name tvq-disc-b",
            "ip addr add 10.78.0.1/24 dev tvq-disc-a",
            "ip link set tvq-disc-a up",
            "ip route add 224.0.0.0/4 dev tvq-disc-a",
            "ip link set tvq-disc-b netns " + pid,
            inPeer + "ip link set lo up",
            inPeer + "ip addr add 10.78.0.2/24 dev tvq-disc-b",
            inPeer + "ip link set tvq-disc-b up",
            inPeer + "ip route add 224.0.0.0/4 dev tvq-disc-b",
        };
        for (const std::string& step : steps) {
            if (!run(step)) {
                why = "failed: " + step;
                return false;
            }
        }
        return true;
    }

    static void leave() {
        if (holder > 0) {
            kill(holder, SIGKILL);
            waitpid(holder, nullptr, 0);
            holder = -1;
        }
    }

    // The peer script, inside the peers' namespace.
    static std::unique_ptr<PeerLines> startPeer() {
        auto peer = std::make_unique<PeerLines>(
            "facility_peer.py",
            std::vector<std::string>{"--netns", "/proc/" + std::to_string(holder) + "/ns/net", "--addr", peerAddress});
        if (peer->first() != "READY") return nullptr;
        return peer;
    }
};

class FacilityNetworkEnvironment : public ::testing::Environment {
public:
    void SetUp() override { FacilityNetwork::ready = FacilityNetwork::enter(FacilityNetwork::problem); }
    void TearDown() override { FacilityNetwork::leave(); }
    static bool install() {
        ::testing::AddGlobalTestEnvironment(new FacilityNetworkEnvironment);
        return true;
    }
};

#define TVQ_NEEDS_FACILITY_NETWORK()                                                        \
    if (!::tvq::test::FacilityNetwork::ready)                                               \
    GTEST_SKIP() << "no network namespace here: " << ::tvq::test::FacilityNetwork::problem

}  // namespace tvq::test
