#pragma once
#include "support/HangDeadline.h"
#include "support/PythonPeer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tvq::test {

// A command-driven peer script whose output lines are collected on a thread of their own,
// so a test can wait for a line (bounded) while the node under test talks to the peer.
class PeerLines {
public:
    PeerLines(const std::string& script, const std::vector<std::string>& args) : peer_(script, args) {
        first_ = peer_.readLine();
        reader_ = std::thread([this] {
            for (std::string line = peer_.readLine(); !line.empty(); line = peer_.readLine()) {
                std::lock_guard<std::mutex> lock(mutex_);
                lines_.push_back(line);
                cv_.notify_all();
            }
        });
    }
    ~PeerLines() {
        peer_.closeInput(); // the script ends, its output ends, the reader returns
        reader_.join();
    }
    PeerLines(const PeerLines&) = delete;
    PeerLines& operator=(const PeerLines&) = delete;

    // The script's first output line (a port, say).
    const std::string& first() const { return first_; }
    void send(const std::string& command) { peer_.writeLine(command); }
    // For scripts that confirm each command with a line "set <command>": sends it and waits
    // until the script took it.
    bool sendConfirmed(const std::string& command) {
        const std::size_t before = linesStartingWith("set ").size();
        send(command);
        return waitFor("set ", before + 1);
    }

    // Lines starting with `prefix` seen so far.
    std::vector<std::string> linesStartingWith(const std::string& prefix) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> found;
        for (const auto& line : lines_)
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        return found;
    }
    // Waits until `count` lines start with `prefix`; false only after a hang.
    bool waitFor(const std::string& prefix, std::size_t count = 1) {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, kHangDeadline, [&] {
            std::size_t n = 0;
            for (const auto& line : lines_)
                if (line.rfind(prefix, 0) == 0) ++n;
            return n >= count;
        });
    }

private:
    PythonPeer peer_;
    std::string first_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::string> lines_;
    std::thread reader_;
};

} // namespace tvq::test
