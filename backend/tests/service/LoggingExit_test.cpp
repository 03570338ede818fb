// Lines still queued when the process ends are written out: on exit, on return from main's
// caller and on std::terminate. Each case runs in a child process of its own.

#include "service/logging/Logging.h"
#include "support/ReadFile.h"

#include <Poco/AutoPtr.h>
#include <Poco/Logger.h>
#include <Poco/TemporaryFile.h>
#include <Poco/Util/MapConfiguration.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <sstream>

namespace tvq {
namespace {

constexpr int kLines = 20000;

enum class Ending { Exit, QuickExit, Terminate, Shutdown };

// Runs in the forked process and does not return: it fills the queue faster than a file write per
// line would, then ends in the way asked for, with no flush before it.
[[noreturn]] void child(const std::string& root, Ending ending) {
    Poco::AutoPtr<Poco::Util::MapConfiguration> cfg(new Poco::Util::MapConfiguration);
    setupLogging(*cfg, root, false);
    Poco::Logger& app = Poco::Logger::get("Ending");
    for (int i = 0; i < kLines; ++i) app.information("line " + std::to_string(i));
    switch (ending) {
    case Ending::Exit: std::exit(0);
    case Ending::QuickExit: std::quick_exit(0);
    case Ending::Terminate: std::terminate();
    case Ending::Shutdown:
        // The _exit below runs no exit handlers or static destructors, so in this case the lines
        // in the file can only be the work of shutdownLogging().
        shutdownLogging();
        _exit(0);
    }
    _exit(0);
}

TEST(LoggingExit, QueuedLinesAreWrittenOutWhenTheProcessEnds) {
    const struct {
        Ending ending;
        const char* name;
    } cases[] = {{Ending::Exit, "exit"},
                 {Ending::QuickExit, "quick_exit"},
                 {Ending::Terminate, "terminate"},
                 {Ending::Shutdown, "shutdownLogging"}};
    for (const auto& c : cases) {
        Poco::TemporaryFile dir;
        dir.createDirectories();
        const std::string root = dir.path() + "/";
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // child() is [[noreturn]], so the forked copy cannot go on into waitpid or the next case.
        if (pid == 0) child(root, c.ending);
        int status = 0;
        // The child must have ended before its file is read. How it ended is not checked, as
        // std::terminate is no normal exit.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);

        std::istringstream lines(test::readFile(root + "data/tolvareen.log"));
        int count = 0;
        for (std::string line; std::getline(lines, line);)
            if (line.find("[Information] Ending: line " + std::to_string(count)) != std::string::npos) ++count;
        EXPECT_EQ(count, kLines) << c.name;
    }
}

} // namespace
} // namespace tvq
