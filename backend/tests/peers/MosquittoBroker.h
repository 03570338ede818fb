#pragma once
#include <Poco/Process.h>
#include <Poco/TemporaryFile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tvq::test {

// A mosquitto broker of the test's own: its own config file in a temporary folder, a free
// loopback port, anonymous access or one user from a password file. kill() ends it hard
// (SIGKILL), start() brings it back on the same port.
class MosquittoBroker {
public:
    struct User {
        std::string name;
        std::string password;
    };
    // No user: anonymous clients are admitted.
    explicit MosquittoBroker(const User& user = {});
    ~MosquittoBroker();
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    uint16_t port() const { return port_; }
    void start();
    void kill();

    // mosquitto_pub -t topic -m payload (-r for retained), anonymous unless `user` is given.
    void publish(const std::string& topic, const std::string& payload, bool retain = false,
                 const User& user = {}) const;
    // The same with the payload read from a file (bytes that a command line cannot carry).
    void publishFile(const std::string& topic, const std::string& path, const User& user = {}) const;

    static uint16_t freePort();

private:
    void run(const std::string& program, const std::vector<std::string>& args) const;
    std::vector<std::string> clientArgs(const std::string& topic, const User& user) const;

    Poco::TemporaryFile dir_;
    uint16_t port_;
    std::unique_ptr<Poco::ProcessHandle> handle_;
};

} // namespace tvq::test
