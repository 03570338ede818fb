#include "support/PythonPeer.h"

namespace tvq::test {

PythonPeer::PythonPeer(const std::string& script, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{std::string(TVQ_TEST_PEERS_DIR) + "/" + script};
    argv.insert(argv.end(), args.begin(), args.end());
    handle_ = std::make_unique<Poco::ProcessHandle>(Poco::Process::launch("/usr/bin/python3", argv, &in_, &out_, nullptr));
    output_ = std::make_unique<Poco::PipeInputStream>(out_);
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

int PythonPeer::wait()
{
    in_.close();
    const int code = handle_->wait();
    waited_ = true;
    return code;
}

} // namespace tvq::test
