// The log file: place, line format, level and rotation.

#include "service/Logging.h"
#include "support/ReadFile.h"

#include <Poco/AutoPtr.h>
#include <Poco/DirectoryIterator.h>
#include <Poco/File.h>
#include <Poco/FileStream.h>
#include <Poco/Logger.h>
#include <Poco/StreamCopier.h>
#include <Poco/TemporaryFile.h>
#include <Poco/Util/MapConfiguration.h>
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

namespace tvq {
namespace {

using test::readFile;

class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.createDirectories();
        root_ = dir_.path() + "/";
        cfg_ = new Poco::Util::MapConfiguration;
    }
    void TearDown() override { Poco::Logger::root().setChannel(nullptr); }

    Poco::TemporaryFile dir_{};
    std::string root_;
    Poco::AutoPtr<Poco::Util::MapConfiguration> cfg_;
};

TEST_F(LoggingTest, PathDefaultsUnderDataRoot) {
    EXPECT_EQ(logFilePath(*cfg_, root_), root_ + "data/tolvareen.log");
    cfg_->setString("log.file", "logs/x.log");
    EXPECT_EQ(logFilePath(*cfg_, root_), root_ + "logs/x.log");
    cfg_->setString("log.file", "/var/tmp/y.log");
    EXPECT_EQ(logFilePath(*cfg_, root_), "/var/tmp/y.log");
}

TEST_F(LoggingTest, LinesFollowThePatternAndTheLevel) {
    cfg_->setString("log.level", "WARNING");
    setupLogging(*cfg_, root_, false);
    Poco::Logger& app = Poco::Logger::get("LoggingTestApp");
    app.information("not written");
    app.warning("written warning");
    app.error("written error");
    const std::string text = readFile(root_ + "data/tolvareen.log");
    EXPECT_EQ(text.find("not written"), std::string::npos);
    const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[Warning\] LoggingTestApp: written warning)");
    EXPECT_TRUE(std::regex_search(text, line)) << text;
    EXPECT_NE(text.find("[Error] LoggingTestApp: written error"), std::string::npos);
}

TEST_F(LoggingTest, BadLevelKeepsTheLevel) {
    Poco::Logger::root().setLevel(Poco::Message::PRIO_INFORMATION);
    cfg_->setString("log.level", "loud");
    testing::internal::CaptureStderr();
    setupLogging(*cfg_, root_, false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Logger::setLevel failed: "), std::string::npos) << err;
    EXPECT_EQ(Poco::Logger::root().getLevel(), Poco::Message::PRIO_INFORMATION);
}

TEST_F(LoggingTest, RotatesAtTenMegabytesIntoCompressedArchives) {
    setupLogging(*cfg_, root_, false);
    Poco::Logger& app = Poco::Logger::get("LoggingTestRotate");
    const std::string chunk(1000, 'x');
    for (int i = 0; i < 10600; ++i) app.information(chunk);

    EXPECT_LT(Poco::File(root_ + "data/tolvareen.log").getSize(), 10u * 1024 * 1024);
    bool archived = false;
    for (int attempt = 0; attempt < 200 && !archived; ++attempt) {
        for (Poco::DirectoryIterator it(root_ + "data"), end; it != end; ++it)
            if (it.name().rfind("tolvareen.log.", 0) == 0 && it.name().size() > 3 &&
                it.name().substr(it.name().size() - 3) == ".gz")
                archived = true;
        if (!archived) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(archived);
}

}  // namespace
}  // namespace tvq
