// Data root, configuration file search and precedence, start-up key reading.

#include "support/LogCapture.h"

#include "service/AppPaths.h"
#include "service/ConfigFiles.h"
#include "service/StartupSettings.h"

#include <Poco/AutoPtr.h>
#include <Poco/File.h>
#include <Poco/FileStream.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>
#include <Poco/Util/LayeredConfiguration.h>
#include <Poco/Util/MapConfiguration.h>
#include <gtest/gtest.h>

#include <sstream>

namespace tvq {
namespace {

// Writes small configuration and database files into temporary folders and checks what the
// start-up code makes of them. The fixture tests follow a file from disk through loadConfigFile or
// loadDefaultConfig into one layered configuration, with failures collected as text in a stream.
// The later tests skip the files and fill a MapConfiguration by hand, then check the values and
// the warnings logged. Order matters for the loaders: a named file is loaded before the default
// one, whose keys then win.
void writeFile(const std::string& path, const std::string& content) {
    Poco::File(Poco::Path(path).parent()).createDirectories();
    Poco::FileOutputStream out(path);
    // The stream closes as the function returns, so the content is on disk before a loader opens
    // the file.
    out << content;
}

// Gives each test its own data root, executable folder, empty configuration and error text, so no
// test sees another's files or keys.
class ConfigFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.createDirectories();
        // Both paths end in a slash because file names are appended to them directly. Neither
        // folder exists until writeFile creates it.
        root_ = dir_.path() + "/root/";
        exe_ = dir_.path() + "/exe/";
        // The AutoPtr takes over the new object's reference, so nothing here releases it by hand.
        cfg_ = new Poco::Util::LayeredConfiguration;
    }
    Poco::TemporaryFile dir_{};
    std::string root_, exe_;
    Poco::AutoPtr<Poco::Util::LayeredConfiguration> cfg_;
    // Collects over a whole test, so a check for empty text at the end covers the earlier loads
    // too.
    std::ostringstream err_;
};

// The data root comes out the same with or without a slash after the first argument; when that is
// empty, the executable's folder is used as it stands.
TEST(AppPaths, DataRootFromProgramData) {
    EXPECT_EQ(dataRootFor("/var/lib", "/opt/x/"), "/var/lib/Kestrabond/Norvelcom/Tolvareen/");
    EXPECT_EQ(dataRootFor("/var/lib/", "/opt/x/"), "/var/lib/Kestrabond/Norvelcom/Tolvareen/");
    EXPECT_EQ(dataRootFor("", "/opt/x/"), "/opt/x/");
    const std::string exe = executableDir();
    // Stops the test here, since back() on an empty string is undefined.
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.back(), '/');
}

TEST_F(ConfigFilesTest, OnlyTheFirstDefaultLocationIsRead) {
    writeFile(root_ + "config/tolvareen.cfg", "[http]\nport = 1111\n");
    writeFile(exe_ + "config/tolvareen.cfg", "[http]\nport = 2222\nhost = exehost\n");
    writeFile(exe_ + "tolvareen.cfg", "[http]\nport = 3333\n");
    EXPECT_EQ(loadDefaultConfig(*cfg_, root_, exe_, err_), root_ + "config/tolvareen.cfg");
    EXPECT_EQ(cfg_->getInt("http.port"), 1111);
    // The host stands only in the second location's file, so its absence shows that the default
    // locations are not merged.
    EXPECT_FALSE(cfg_->has("http.host"));

    Poco::File(root_ + "config/tolvareen.cfg").remove();
    // A fresh configuration, because the first still holds the keys of the file just removed.
    Poco::AutoPtr<Poco::Util::LayeredConfiguration> second(new Poco::Util::LayeredConfiguration);
    EXPECT_EQ(loadDefaultConfig(*second, root_, exe_, err_), exe_ + "config/tolvareen.cfg");
    EXPECT_EQ(second->getString("http.host"), "exehost");
    EXPECT_TRUE(err_.str().empty()) << err_.str();
}

TEST_F(ConfigFilesTest, NoFileIsNoError) {
    EXPECT_EQ(loadDefaultConfig(*cfg_, root_, exe_, err_), "");
    EXPECT_TRUE(err_.str().empty());
}

// Unlike the default locations among themselves, a named file and the default one are merged key
// by key: the port becomes 6000, while threads = 4 stays from the named file. Reading it also
// shows that an upper-case extension is accepted.
TEST_F(ConfigFilesTest, DefaultLocationWinsOverNamedCfgFile) {
    writeFile(dir_.path() + "/named/Tolvareen.CFG", "[http]\nport = 5000\nthreads = 4\n");
    writeFile(root_ + "config/tolvareen.cfg", "[http]\nport = 6000\n");
    loadConfigFile(*cfg_, dir_.path() + "/named/Tolvareen.CFG", err_);
    loadDefaultConfig(*cfg_, root_, exe_, err_);
    EXPECT_EQ(cfg_->getInt("http.port"), 6000);
    EXPECT_EQ(cfg_->getInt("http.threads"), 4);
}

TEST_F(ConfigFilesTest, DefaultCfgOverridesNamedIniFile) {
    writeFile(dir_.path() + "/named/extra.ini", "[http]\nport = 7000\nmaxQueued = 9\n");
    writeFile(root_ + "config/tolvareen.cfg", "[http]\nport = 8000\n");
    loadConfigFile(*cfg_, dir_.path() + "/named/extra.ini", err_);
    loadDefaultConfig(*cfg_, root_, exe_, err_);
    EXPECT_EQ(cfg_->getInt("http.port"), 8000);
    EXPECT_EQ(cfg_->getInt("http.maxQueued"), 9);
}

// A load that fails adds a message to the stream and lets the test go on; no exception gets out.
TEST_F(ConfigFilesTest, OtherFormatsAndRefusals) {
    writeFile(dir_.path() + "/a.properties", "http.port = 4242\n");
    loadConfigFile(*cfg_, dir_.path() + "/a.properties", err_);
    EXPECT_EQ(cfg_->getInt("http.port"), 4242);

    loadConfigFile(*cfg_, dir_.path() + "/missing.cfg", err_);
    EXPECT_NE(err_.str().find("IniFileConfiguration(" + dir_.path() + "/missing.cfg) failed: "),
              std::string::npos) << err_.str();
    writeFile(dir_.path() + "/b.yaml", "x: 1\n");
    loadConfigFile(*cfg_, dir_.path() + "/b.yaml", err_);
    EXPECT_NE(err_.str().find("loadConfiguration(" + dir_.path() + "/b.yaml) failed: "),
              std::string::npos) << err_.str();
    // The stream already holds two messages, so a path without an extension is checked for adding
    // nothing rather than for an empty stream.
    const std::string before = err_.str();
    loadConfigFile(*cfg_, dir_.path() + "/noextension", err_);
    EXPECT_EQ(err_.str(), before);
}

TEST(StartupSettings, HttpKeysFallBackFromTheFailingKeyOn) {
    struct Case {
        std::map<std::string, std::string> keys;
        std::string host;
        int port, threads, queue;
        bool warned;
    } cases[] = {
        {{}, "0.0.0.0", 9164, 16, 100, false},
        {{{"http.host", "10.0.0.5"}, {"http.port", "abc"}, {"http.threads", "4"}}, "10.0.0.5", 9164, 16, 100, true},
        {{{"http.port", "0x10000"}, {"http.threads", "2"}, {"http.maxQueued", "-1"}}, "0.0.0.0", 0, 2, -1, false},
        {{{"http.port", "74700"}}, "0.0.0.0", 74700 & 0xFFFF, 16, 100, false},
        {{{"http.port", "-5"}}, "0.0.0.0", 9164, 16, 100, true},
    };
    for (const auto& c : cases) {
        // A new capture per row, so the count below cannot include an earlier row's warning.
        test::LogCapture log;
        Poco::AutoPtr<Poco::Util::MapConfiguration> cfg(new Poco::Util::MapConfiguration);
        for (const auto& [k, v] : c.keys) cfg->setString(k, v);
        const HttpSettings s = readHttpSettings(*cfg, log.logger());
        EXPECT_EQ(s.host, c.host);
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.threads, c.threads);
        EXPECT_EQ(s.maxQueued, c.queue);
        EXPECT_EQ(log.count("Read http.* failed: ", Poco::Message::PRIO_WARNING), c.warned ? 1u : 0u);
    }
}

TEST(StartupSettings, LiveConnectionsPerUserAndPerClientKeepTheDefaultUnlessAUsableNumber) {
    using Reader = std::size_t (*)(const Poco::Util::AbstractConfiguration&, Poco::Logger&);
    // The same cases run against both settings, which differ in key, reader and default.
    const struct {
        const char* key;
        Reader read;
        std::size_t fallback;
    } settings[] = {{"ws.max_per_user", readLiveConnectionsPerUser, 100},
                    {"ws.max_per_client", readLiveConnectionsPerClient, 64}};
    const struct {
        const char* value; // nullptr: the key is missing
        // Zero can stand for the default because a configured 0 is itself refused. The accepted
        // values reach up to 3000; 3001 already falls back with a warning.
        std::size_t read;  // 0: the setting's default
        bool warned;
    } cases[] = {
        {nullptr, 0, false}, {"8", 8, false},  {"3000", 3000, false}, {"0", 0, true},
        {"3001", 0, true},   {"many", 0, true}, {"-1", 0, true},
    };
    for (const auto& setting : settings)
        for (const auto& c : cases) {
            test::LogCapture log;
            Poco::AutoPtr<Poco::Util::MapConfiguration> cfg(new Poco::Util::MapConfiguration);
            if (c.value) cfg->setString(setting.key, c.value);
            // The null check is needed here as well, as a string cannot be built from a null
            // pointer.
            const std::string what = std::string(setting.key) + " " + (c.value ? c.value : "missing");
            EXPECT_EQ(setting.read(*cfg, log.logger()), c.read ? c.read : setting.fallback) << what;
            EXPECT_EQ(log.count(setting.key, Poco::Message::PRIO_WARNING), c.warned ? 1u : 0u) << what;
        }
}

TEST(StartupSettings, DatabasePathAndOneTimeMigration) {
    Poco::TemporaryFile dir;
    dir.createDirectories();
    const std::string root = dir.path() + "/root/";
    const std::string exe = dir.path() + "/exe/";
    Poco::File(root).createDirectories();
    test::LogCapture log;
    Poco::AutoPtr<Poco::Util::MapConfiguration> cfg(new Poco::Util::MapConfiguration);

    // The database exists only beside the executable at first, and the data folder under the root
    // does not exist yet.
    writeFile(exe + "data/tolvareen.db", "old");
    EXPECT_EQ(resolveDatabasePath(*cfg, root, exe, log.logger()), root + "data/tolvareen.db");
    EXPECT_TRUE(Poco::File(root + "data/tolvareen.db").exists());
    // The old file stays: the migration copies it and does not move it.
    EXPECT_TRUE(Poco::File(exe + "data/tolvareen.db").exists());
    EXPECT_TRUE(log.contains("DB migrated: " + exe + "data/tolvareen.db -> " + root + "data/tolvareen.db"));
    // Cleared so that the first call's message cannot be taken for a second migration; with the
    // file now under the root, the second call must log none.
    log.clear();
    resolveDatabasePath(*cfg, root, exe, log.logger());
    EXPECT_FALSE(log.contains("DB migrated"));

    cfg->setString("database.path", dir.path() + "/abs/x.db");
    EXPECT_EQ(resolveDatabasePath(*cfg, root, exe, log.logger()), dir.path() + "/abs/x.db");
    // An absolute path is returned unchanged, and its folder is not created.
    EXPECT_FALSE(Poco::File(dir.path() + "/abs").exists());

    cfg->setString("database.path", "y.db");
    cfg->setString("database.dir", "db");
    // A relative file name is placed in database.dir, itself relative to the root, and here the
    // folder is created.
    EXPECT_EQ(resolveDatabasePath(*cfg, root, exe, log.logger()), root + "db/y.db");
    EXPECT_TRUE(Poco::File(root + "db").isDirectory());
}

}  // namespace
}  // namespace tvq
