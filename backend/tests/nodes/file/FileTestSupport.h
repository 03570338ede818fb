/*
 * Points the process-wide files folder setting at a throwaway directory and keeps log messages in
 * memory so that tests can search them. The setting is global, so a TempRoot must exist before
 * names are resolved, and the one created last decides. recordingLogger attaches a fresh channel
 * to a named logger and hands that channel back for counting.
 */
#pragma once
// Shared by the File node tests: a private files folder per test and a log recorder.
#include "support/Eventually.h"
#include "nodes/file/FilesFolder.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tvq::nodes::testing {

class RecordingChannel : public Poco::Channel {
public:
    void log(const Poco::Message& msg) override {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back({msg.getPriority(), msg.getText()});
    }
    std::vector<std::pair<int, std::string>> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // Counts messages that contain the text, not occurrences. It works on the copy from lines(),
    // which does the locking.
    int count(const std::string& needle) const {
        int n = 0;
        for (const auto& l : lines())
            if (l.second.find(needle) != std::string::npos) ++n;
        return n;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, std::string>> lines_;
};

// A data root in a fresh temp folder; the files folder is <root>/files.
class TempRoot {
public:
    TempRoot() {
        char pattern[] = "/tmp/tvq-file-XXXXXX";
        // mkdtemp writes the final name into its argument, which is why pattern is a writable
        // array.
        const char* made = ::mkdtemp(pattern);
        // Links in the temp path are resolved here, so that paths built from root_ compare equal
        // to resolved file paths.
        root_ = std::filesystem::canonical(made ? made : "/tmp");
        std::filesystem::create_directories(root_ / "files");
        setFilesDataRoot(root_.string() + "/");
        setFilesDirectory("");
    }
    ~TempRoot() {
        // The error_code overload keeps a failed cleanup from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path files() const { return root_ / "files"; }
    // Rewrites the file in place and closes it before returning. A subfolder in the name must
    // already exist.
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(files() / name, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(files() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path root_;
};

inline Poco::Logger& recordingLogger(const std::string& name, Poco::AutoPtr<RecordingChannel>& channel) {
    channel = new RecordingChannel;
    // Poco returns the same logger for the same name, so setting the new channel also drops the
    // one from the previous test.
    Poco::Logger& logger = Poco::Logger::get(name);
    logger.setChannel(channel);
    logger.setLevel(Poco::Message::PRIO_DEBUG);
    return logger;
}

using tvq::test::eventually;

} // namespace tvq::nodes::testing
