#pragma once
#include <Poco/PipeStream.h>
#include <Poco/Process.h>

#include <memory>
#include <string>
#include <vector>

namespace tvq::test {

// A Python script from tests/peers run with the system interpreter (/usr/bin/python3,
// where the Debian python3-* packages live). Its stdout is read line by line; its stdin
// is closed and the process killed when the object goes.
class PythonPeer {
public:
    PythonPeer(const std::string& script, const std::vector<std::string>& args);
    ~PythonPeer();

    PythonPeer(const PythonPeer&) = delete;
    PythonPeer& operator=(const PythonPeer&) = delete;

    // Next line of output without its line end; empty at end of output.
    std::string readLine();
    // The next line starting with `prefix`, skipping others (at most 10000); empty at end of output.
    std::string readUntil(const std::string& prefix);
    // Writes one line (a line feed is added) to the script's stdin.
    void writeLine(const std::string& line);
    // Closes the script's stdin (scripts that read commands end then).
    void closeInput();
    // Waits for the script to end and returns its exit code.
    int wait();

private:
    Poco::Pipe in_;
    std::unique_ptr<Poco::PipeOutputStream> input_;
    Poco::Pipe out_;
    std::unique_ptr<Poco::ProcessHandle> handle_;
    std::unique_ptr<Poco::PipeInputStream> output_;
    bool waited_ = false;
};

} // namespace tvq::test
