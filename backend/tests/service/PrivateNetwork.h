#pragma once
// Moves the calling thread (and every thread it starts later) into a network namespace of its
// own with a veth pair, so a test can talk to the service from a non-loopback address without
// any traffic leaving the namespace. Needs CAP_SYS_ADMIN; call before any thread is started.

#include <gtest/gtest.h>
#include <sched.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tvq::test {

struct PrivateNetwork {
    static constexpr const char* serverAddress = "10.77.0.1";
    static constexpr const char* clientAddress = "10.77.0.2";

    // True when the namespace is ready; otherwise why says what failed.
    static bool enter(std::string& why) {
        if (unshare(CLONE_NEWNET) != 0) {
            why = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
            return false;
        }
        const char* steps[] = {
            "ip link set lo up",
            "ip link add tvqa type veth peer name tvqb",
            "ip addr add 10.77.0.1/24 dev tvqa",
            "ip addr add 10.77.0.2/24 dev tvqb",
            "ip link set tvqa up",
            "ip link set tvqb up",
        };
        for (const char* step : steps) {
            if (std::system((std::string(step) + " >/dev/null 2>&1").c_str()) != 0) {
                why = std::string("failed: ") + step;
                return false;
            }
        }
        return true;
    }
};

// Enters the private network before the first test of the executable (and before any of
// its threads start); tests skip themselves when it could not be made.
class PrivateNetworkEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ready = PrivateNetwork::enter(problem); }

    // Registers the environment; use as the initializer of a namespace-scope constant.
    static bool install() {
        ::testing::AddGlobalTestEnvironment(new PrivateNetworkEnvironment);
        return true;
    }

    static inline bool ready = false;
    static inline std::string problem;
};

}  // namespace tvq::test
