/*
 * Runs the Ember+ provider script as a child process and talks to it over its standard input and
 * output, one line each way. The constructor gets the npm package in place through modulesDir,
 * starts the script and blocks until it reports its port. After that, command exchanges lines
 * until kill or the destructor ends the process.
 */
#include "peers/EmberProvider.h"

#include "support/ClosedPort.h"

#include <Poco/Exception.h>
#include <Poco/File.h>

#include <mutex>

namespace tvq::test {

namespace {
const std::string kPeerDir = std::string(TVQ_TEST_PEERS_DIR) + "/emberplus";
}

std::string EmberProvider::modulesDir() {
    static std::once_flag once;
    static const std::string dir = std::string(TVQ_TEST_BUILD_DIR) + "/test-peers/emberplus";
    // When the install throws, the once flag stays unset, so the next call in this process tries
    // again.
    std::call_once(once, [] {
        Poco::File(dir).createDirectories();
        // npm ci from the lock file, once per build tree; the lock makes parallel tests wait.
        const std::string script = "test -d '" + dir + "/node_modules/node-emberplus' || { cp '" + kPeerDir +
                                   "/package.json' '" + kPeerDir + "/package-lock.json' '" + dir +
                                   "/' && cd '" + dir + "' && npm ci --ignore-scripts --no-audit --no-fund >/dev/null 2>&1; }";
        // The folder test runs inside the lock, so a process that waited finds the package and
        // skips the install.
        Poco::ProcessHandle h = Poco::Process::launch("/usr/bin/flock", {dir + ".lock", "/bin/sh", "-c", script});
        if (h.wait() != 0) throw Poco::RuntimeException("npm ci of the Ember+ test provider failed in " + dir);
    });
    return dir + "/node_modules";
}

uint16_t EmberProvider::freePort() {
    return closedTcpPort();
}

EmberProvider::EmberProvider(uint16_t port, const std::string& treeFile) : port_(port) {
    const std::vector<std::string> args{kPeerDir + "/provider.js", modulesDir(), "127.0.0.1", std::to_string(port),
                                        kPeerDir + "/" + treeFile};
    handle_ = std::make_unique<Poco::ProcessHandle>(Poco::Process::launch("/usr/bin/node", args, &in_, &out_, nullptr));
    input_ = std::make_unique<Poco::PipeOutputStream>(in_);
    output_ = std::make_unique<Poco::PipeInputStream>(out_);
    std::string line;
    // Also returns if the script exits early; the line then does not match and the constructor
    // throws.
    std::getline(*output_, line);
    if (line != "listening " + std::to_string(port))
        throw Poco::RuntimeException("Ember+ test provider did not start: " + line);
}

EmberProvider::~EmberProvider() { kill(); }

std::string EmberProvider::command(const std::string& line) {
    *input_ << line << std::endl;
    std::string answer;
    std::getline(*output_, answer);
    return answer;
}

void EmberProvider::kill() {
    if (killed_) return;
    // Set first, so the destructor does nothing after an explicit kill.
    killed_ = true;
    try {
        Poco::Process::kill(*handle_);
        handle_->wait();
    } catch (...) {
    }
}

} // namespace tvq::test
