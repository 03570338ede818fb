/*
 * Runs mosquitto as a child process and sends messages to it with the mosquitto_pub program. The
 * constructor writes the config, and a password file for a named user, before start() launches the
 * broker and waits for its port. Folder and port last as long as the object, so clients find a
 * restarted broker at the same address.
 */
#include "peers/MosquittoBroker.h"

#include "support/ClosedPort.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace tvq::test {

uint16_t MosquittoBroker::freePort() {
    return closedTcpPort();
}

MosquittoBroker::MosquittoBroker(const User& user) : port_(freePort()) {
    Poco::File(dir_.path()).createDirectories();
    const std::string conf = dir_.path() + "/mosquitto.conf";
    std::ofstream out(conf);
    // With persistence off, retained messages do not survive kill() followed by start().
    out << "listener " << port_ << " 127.0.0.1\n"
        << "persistence false\n"
        << "log_dest none\n"
        // Every message reaches a subscriber that reads slowly (a sanitizer build on a busy
        // machine) instead of being dropped beyond the default 1000: a flood's last message
        // then always arrives.
        << "max_queued_messages 0\n";
    // Run as root, the broker would switch to a "mosquitto" user that cannot read this folder.
    if (::geteuid() == 0) out << "user root\n";
    if (user.name.empty()) {
        out << "allow_anonymous true\n";
    } else {
        const std::string passwords = dir_.path() + "/passwords";
        run("mosquitto_passwd", {"-b", "-c", passwords, user.name, user.password});
        out << "allow_anonymous false\npassword_file " << passwords << "\n";
    }
    // Closing flushes the config to disk before the broker reads it.
    out.close();
    start();
}

MosquittoBroker::~MosquittoBroker() { kill(); }

void MosquittoBroker::start() {
    handle_ = std::make_unique<Poco::ProcessHandle>(
        Poco::Process::launch("mosquitto", {"-c", dir_.path() + "/mosquitto.conf"}));
    // A successful connect shows that the listener is up. 100 tries with 50 ms pauses allow about
    // 5 seconds.
    for (int i = 0; i < 100; ++i) {
        try {
            Poco::Net::StreamSocket probe(Poco::Net::SocketAddress("127.0.0.1", port_));
            return;
        } catch (const Poco::Exception&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    throw Poco::RuntimeException("mosquitto did not start on port " + std::to_string(port_));
}

// Does nothing without a running handle, so the destructor may follow an explicit kill(). Waiting
// reaps the child, so the old process is gone before start() binds the port again; a failed wait
// is swallowed because the destructor also comes through here.
void MosquittoBroker::kill() {
    if (!handle_) return;
    ::kill(static_cast<pid_t>(handle_->id()), SIGKILL);
    try {
        handle_->wait();
    } catch (...) {
    }
    handle_.reset();
}

std::vector<std::string> MosquittoBroker::clientArgs(const std::string& topic, const User& user) const {
    std::vector<std::string> args{"-h", "127.0.0.1", "-p", std::to_string(port_), "-t", topic};
    // An empty name means anonymous, and any password given with it is ignored.
    if (!user.name.empty()) {
        args.insert(args.end(), {"-u", user.name, "-P", user.password});
    }
    return args;
}

void MosquittoBroker::publish(const std::string& topic, const std::string& payload, bool retain,
                              const User& user) const {
    auto args = clientArgs(topic, user);
    args.insert(args.end(), {"-m", payload});
    if (retain) args.push_back("-r");
    run("mosquitto_pub", args);
}

void MosquittoBroker::publishFile(const std::string& topic, const std::string& path, const User& user) const {
    auto args = clientArgs(topic, user);
    args.insert(args.end(), {"-f", path});
    run("mosquitto_pub", args);
}

// Blocks until the program exits, so publish() returns only after mosquitto_pub has ended with
// status 0.
void MosquittoBroker::run(const std::string& program, const std::vector<std::string>& args) const {
    Poco::ProcessHandle handle = Poco::Process::launch(program, args);
    const int rc = handle.wait();
    if (rc != 0) throw Poco::RuntimeException(program + " exited with " + std::to_string(rc));
}

} // namespace tvq::test
