/*
 * Builds the chain a log line travels: root logger, feed channel, queue, splitter, then the file
 * and, when interactive, the console. The queue is also held in active with a reference of its
 * own, through which flushLogging(), shutdownLogging() and the exit handlers reach it. activeMutex
 * guards only that pointer; waiting for the queue happens outside it.
 */
#include "service/logging/Logging.h"

#include "service/logging/AsyncLogChannel.h"
#include "service/logging/LogFeed.h"
#include "service/logging/LogFeedChannel.h"

#include <Poco/AutoPtr.h>
#include <Poco/ConsoleChannel.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/FileChannel.h>
#include <Poco/Logger.h>
#include <Poco/Path.h>
#include <Poco/SplitterChannel.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <mutex>

namespace tvq {

namespace {

// The channel in front of the files, kept (with a reference of its own) until the process
// ends so that the exit handlers can still write out its queue.
std::mutex activeMutex;
AsyncLogChannel* active = nullptr;
std::terminate_handler previousTerminate = nullptr;

// Takes a reference for the new channel and gives back the old one's. The old channel is closed
// after the lock is released, because close() may wait for its writer and would hold up other
// callers of currentChannel().
void replaceActive(AsyncLogChannel* channel) {
    AsyncLogChannel* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(activeMutex);
        old = active;
        active = channel;
        if (channel) channel->duplicate();
    }
    if (old) {
        old->close();
        old->release();
    }
}

Poco::AutoPtr<AsyncLogChannel> currentChannel() {
    std::lock_guard<std::mutex> lock(activeMutex);
    if (!active) return {};
    // The second argument makes the pointer take its own reference, so the channel outlives a
    // replaceActive() on another thread.
    return Poco::AutoPtr<AsyncLogChannel>(active, true);
}

void writeOutAtExit() { shutdownLogging(); }

[[noreturn]] void writeOutOnTerminate() {
    // The short limit keeps a stuck disk from holding up the end of the process for long. A
    // terminate handler must not return, so abort() follows in case the previous one does.
    flushLogging(std::chrono::seconds(1));
    if (previousTerminate) previousTerminate();
    std::abort();
}

void installExitHandlers() {
    static std::once_flag once;
    // Once only: a second set_terminate would return writeOutOnTerminate itself as the previous
    // handler, and it would then call itself without end.
    std::call_once(once, [] {
        std::atexit(writeOutAtExit);
        std::at_quick_exit(writeOutAtExit);
        previousTerminate = std::set_terminate(writeOutOnTerminate);
    });
}

} // namespace

bool flushLogging(std::chrono::milliseconds wait) {
    auto channel = currentChannel();
    return channel ? channel->flush(wait) : true;
}

void shutdownLogging() {
    if (auto channel = currentChannel()) channel->close();
}

std::string logFilePath(const Poco::Util::AbstractConfiguration& cfg, const std::string& dataRoot) {
    std::string path = cfg.getString("log.file", dataRoot + "data/tolvareen.log");
    // dataRoot is put in front as it stands, so it must end in a separator: "/srv/" and
    // "logs/a.log" give "/srv/logs/a.log".
    if (!Poco::Path(path).isAbsolute()) path = dataRoot + path;
    return path;
}

void setupLogging(const Poco::Util::AbstractConfiguration& cfg, const std::string& dataRoot,
                  bool interactive) {
    try {
        const std::string path = logFilePath(cfg, dataRoot);
        try {
            Poco::File(Poco::Path(path).parent()).createDirectories();
        } catch (...) {
            // The file channel reports the problem when it first writes.
        }
        Poco::AutoPtr<Poco::FileChannel> file(new Poco::FileChannel(path));
        // The first property that fails skips the ones after it; the channel is still used with
        // what was set.
        try {
            file->setProperty("rotation", "10 M");
            file->setProperty("archive", "timestamp");
            file->setProperty("times", "local");
            file->setProperty("compress", "true");
            file->setProperty("purgeCount", "10");
        } catch (const Poco::Exception& e) {
            std::cerr << "FileChannel::setProperty failed: " << e.displayText() << '\n';
        } catch (...) {
        }

        // The writer thread formats the lines (kLogPattern) and hands them on in batches.
        Poco::AutoPtr<Poco::SplitterChannel> splitter(new Poco::SplitterChannel);
        splitter->addChannel(file);
        if (interactive) splitter->addChannel(new Poco::ConsoleChannel);
        Poco::AutoPtr<AsyncLogChannel> queue(new AsyncLogChannel(splitter));
        replaceActive(queue.get());
        installExitHandlers();

        Poco::Logger& root = Poco::Logger::root();
        // The live log feed sees each line on the logging thread, with its LogSubject.
        root.setChannel(new LogFeedChannel(queue, LogFeed::process()));
        try {
            root.setLevel(cfg.getString("log.level", "information"));
        } catch (const Poco::Exception& e) {
            std::cerr << "Logger::setLevel failed: " << e.displayText() << '\n';
        } catch (...) {
        }
    } catch (const Poco::Exception& e) {
        std::cerr << "setupLogging failed: " << e.displayText() << '\n';
    } catch (...) {
        std::cerr << "setupLogging failed (unknown)." << '\n';
    }
}

}  // namespace tvq
