/*
 * Runs a script as a child process and talks to it in lines over two pipes, one for its stdin and
 * one for its stdout; its stderr is not captured. Reads block until the script writes a line or
 * ends.
 */
#include "support/PythonPeer.h"

#include <cstdio>
#include <cstdlib>

namespace tvq::test {

PythonPeer::PythonPeer(const std::string& script, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{std::string(TVQ_TEST_PEERS_DIR) + "/" + script};
    argv.insert(argv.end(), args.begin(), args.end());
    handle_ = std::make_unique<Poco::ProcessHandle>(Poco::Process::launch("/usr/bin/python3", argv, &in_, &out_, nullptr));
    output_ = std::make_unique<Poco::PipeInputStream>(out_);
    input_ = std::make_unique<Poco::PipeOutputStream>(in_);
}

PythonPeer::~PythonPeer()
{
    in_.close();
    if (!waited_) {
        try {
            Poco::Process::kill(*handle_);
            handle_->wait();
        } catch (...) {
        }
    }
}

std::string PythonPeer::readLine()
{
    std::string line;
    if (!std::getline(*output_, line))
        return {};
    return line;
}

std::string PythonPeer::readUntil(const std::string& prefix)
{
    // An empty result can also mean that 10000 lines went by without a match.
    for (int i = 0; i < 10000; ++i) {
        std::string line;
        if (!std::getline(*output_, line))
            return {};
        if (getenv("TVQ_PEER_TRACE")) fprintf(stderr, "peer: %s\n", line.c_str());
        if (line.compare(0, prefix.size(), prefix) == 0)
            return line;
    }
    return {};
}

void PythonPeer::writeLine(const std::string& line)
{
    *input_ << line << '\n';
    // Without the flush a short command would stay in the stream's buffer while the script waits
    // for it.
    input_->flush();
}

void PythonPeer::closeInput()
{
    input_->close();
}

int PythonPeer::wait()
{
    // Stdin closes first, so a script that reads until end of input can finish; otherwise both
    // sides would wait for each other. Setting waited_ afterwards keeps the destructor from
    // signalling a process already reaped.
    in_.close();
    const int code = handle_->wait();
    waited_ = true;
    return code;
}

} // namespace tvq::test
