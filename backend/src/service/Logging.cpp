/*
 * Builds the chain of Poco channels that log lines travel: root logger, splitter, then one
 * formatting channel for the file and, when interactive, one for the console. The steps that may
 * fail have their own handlers, so a rejected setting costs that setting and not the whole log.
 */
#include "service/Logging.h"

#include <Poco/AutoPtr.h>
#include <Poco/ConsoleChannel.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/FileChannel.h>
#include <Poco/FormattingChannel.h>
#include <Poco/Logger.h>
#include <Poco/Path.h>
#include <Poco/PatternFormatter.h>
#include <Poco/SplitterChannel.h>

#include <iostream>

namespace tvq {

// The parts are joined as plain text, so dataRoot must end with a separator: "/srv/app/" and
// "logs/a.log" give "/srv/app/logs/a.log".
std::string logFilePath(const Poco::Util::AbstractConfiguration& cfg, const std::string& dataRoot) {
    std::string path = cfg.getString("log.file", dataRoot + "data/tolvareen.log");
    if (!Poco::Path(path).isAbsolute()) path = dataRoot + path;
    return path;
}

void setupLogging(const Poco::Util::AbstractConfiguration& cfg, const std::string& dataRoot,
                  bool interactive) {
    try {
        Poco::AutoPtr<Poco::PatternFormatter> formatter(new Poco::PatternFormatter(kLogPattern));
        try {
            formatter->setProperty("times", "local");
        } catch (...) {
        }

        const std::string path = logFilePath(cfg, dataRoot);
        try {
            Poco::File(Poco::Path(path).parent()).createDirectories();
        } catch (...) {
            // The file channel reports the problem when it first writes.
        }
        Poco::AutoPtr<Poco::FileChannel> file(new Poco::FileChannel(path));
        try {
            // Starts a new file at 10 MB, compresses the old ones and keeps ten of them. The calls
            // share one try block, so the first rejected property also skips those after it.
            file->setProperty("rotation", "10 M");
            file->setProperty("archive", "timestamp");
            file->setProperty("times", "local");
            file->setProperty("compress", "true");
            file->setProperty("purgeCount", "10");
        } catch (const Poco::Exception& e) {
            std::cerr << "FileChannel::setProperty failed: " << e.displayText() << '\n';
        } catch (...) {
        }

        Poco::AutoPtr<Poco::SplitterChannel> splitter(new Poco::SplitterChannel);
        Poco::AutoPtr<Poco::FormattingChannel> fileOut(new Poco::FormattingChannel(formatter, file));
        splitter->addChannel(fileOut);
        if (interactive) {
            Poco::AutoPtr<Poco::ConsoleChannel> console(new Poco::ConsoleChannel);
            Poco::AutoPtr<Poco::FormattingChannel> consoleOut(
                new Poco::FormattingChannel(formatter, console));
            splitter->addChannel(consoleOut);
        }

        Poco::Logger& root = Poco::Logger::root();
        // Poco loggers copy channel and level from their parent when they are created, so this
        // must run before other loggers are obtained. The channels are reference counted and
        // outlive the local pointers.
        root.setChannel(splitter);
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
