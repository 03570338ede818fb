#pragma once
#include <Poco/PipeStream.h>
#include <Poco/Process.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tvq::test {

// A real Ember+ provider (the npm package node-emberplus, driven by peers/emberplus/provider.js)
// on 127.0.0.1. The package is installed on first use from the committed package.json and
// package-lock.json into <build>/test-peers/emberplus (under a file lock, so parallel tests
// install once). Commands go to the script's stdin; each answers with one line.
class EmberProvider {
public:
    // Starts the provider on the port with the tree file of peers/emberplus (tree.json by default).
    explicit EmberProvider(uint16_t port, const std::string& treeFile = "tree.json");
    ~EmberProvider();

    EmberProvider(const EmberProvider&) = delete;
    EmberProvider& operator=(const EmberProvider&) = delete;

    uint16_t port() const { return port_; }
    // Sends one command line and returns the answer line.
    std::string command(const std::string& line);
    // Kills the provider at once (SIGKILL), as a crashed device.
    void kill();

    // A port on 127.0.0.1 that nothing listens on right now.
    static uint16_t freePort();
    // The folder holding node_modules; installs the package when it is missing.
    static std::string modulesDir();

private:
    uint16_t port_;
    Poco::Pipe in_;
    Poco::Pipe out_;
    std::unique_ptr<Poco::ProcessHandle> handle_;
    std::unique_ptr<Poco::PipeOutputStream> input_;
    std::unique_ptr<Poco::PipeInputStream> output_;
    bool killed_ = false;
};

} // namespace tvq::test
