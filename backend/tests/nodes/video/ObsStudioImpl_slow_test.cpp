// The OBS node against a real OBS Studio (with its obs-websocket 5 server) on a virtual X
// display. OBS listens on every interface, so it runs inside a network namespace of its
// own with only the loopback interface up: the test runs itself again under unshare.
#include "nodes/video/ObsStudioImpl.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/ValueInbox.h"

#include <Poco/Environment.h>
#include <Poco/File.h>
#include <Poco/FileStream.h>
#include <Poco/Path.h>
#include <Poco/PipeStream.h>
#include <Poco/Process.h>
#include <Poco/TemporaryFile.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

using namespace tvq;
using tvq::nodes::ObsStudioImpl;
using tvq::test::eventually;
using tvq::test::LogCapture;
using tvq::test::ValueInbox;

namespace {

// Must stay equal to ServerPassword in kGlobalIni, or the handshake is refused.
const char* const kPassword = "smoke-pw";

// ServerPort must match the port the node is given below. AuthRequired makes the run go through
// the authenticated handshake, which the "(auth ok)" log check depends on.
const char* const kGlobalIni = R"([General]
FirstRun=true
LastVersion=486539266
EnableAutoUpdates=false
ConfirmOnExit=false

[Basic]
Profile=Untitled
ProfileDir=Untitled
SceneCollection=Untitled
SceneCollectionFile=Untitled

[OBSWebSocket]
FirstLoad=false
ServerEnabled=true
ServerPort=4455
AlertsEnabled=false
AuthRequired=true
ServerPassword=smoke-pw
)";

// Two scenes and one input with audio (a media source without a file) in the first.
const char* const kSceneCollection = R"({"current_scene":"Scene A","current_program_scene":"Scene A","name":"Untitled",
 "scene_order":[{"name":"Scene A"},{"name":"Scene B"}],
 "sources":[
  {"id":"scene","versioned_id":"scene","name":"Scene A","settings":{"id_counter":1,"items":[{"name":"Clip Audio","id":1,"visible":true}]}},
  {"id":"scene","versioned_id":"scene","name":"Scene B","settings":{"id_counter":0,"items":[]}},
  {"id":"ffmpeg_source","versioned_id":"ffmpeg_source","name":"Clip Audio","settings":{},"mixers":255,"volume":1.0}
 ],
 "transitions":[]})";

// Asks the shell, whose exit status is 0 when the command is found. The name goes into the command
// line as it stands, so pass plain program names.
bool onPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Creates missing parent directories first, since an ofstream does not. The temporary stream
// closes at the end of the statement, so the text is on disk when the function returns.
void writeFile(const std::string& path, const std::string& text) {
    Poco::File(Poco::Path(path).parent()).createDirectories();
    std::ofstream(path) << text;
}

// At most the last 4000 bytes, to keep failure messages readable. A file that cannot be opened
// gives an empty string.
std::string tailOf(const std::string& path) {
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
}

// OBS under xvfb-run in a session of its own, so that the whole group can be ended.
class ObsProcess {
public:
    // The home directory must already exist: it is the working directory of the launch and holds
    // the log. HOME and XDG_CONFIG_HOME both point into it, so OBS reads the prepared
    // configuration and not the user's.
    explicit ObsProcess(const std::string& home) : log_(home + "/obs.log") {
        Poco::Process::Env env;
        env["HOME"] = home;
        env["XDG_CONFIG_HOME"] = home + "/.config";
        env["LIBGL_ALWAYS_SOFTWARE"] = "1";
        // Because of exec, setsid takes over the shell's process, so the id held in handle_ is
        // also the id of the new process group. The destructor depends on this. With -a, xvfb-run
        // picks a free display number.
        const std::string command = "exec setsid xvfb-run -a -s '-screen 0 1280x720x24' obs --disable-updater "
                                    "--disable-shutdown-check --multi >'" + log_ + "' 2>&1";
        handle_ = std::make_unique<Poco::ProcessHandle>(
            Poco::Process::launch("/bin/sh", {"-c", command}, home, nullptr, nullptr, nullptr, env));
    }
    // A negative id signals the whole group, which takes in xvfb-run, the X server and OBS. They
    // get SIGTERM and up to 5 s (50 polls of 100 ms, where signal 0 only asks whether the group
    // exists), then SIGKILL.
    ~ObsProcess() {
        const pid_t group = static_cast<pid_t>(handle_->id());
        ::kill(-group, SIGTERM);
        for (int i = 0; i < 50 && ::kill(-group, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(-group, SIGKILL);
        // Reaps the child. An exception must not leave a destructor, hence the empty catch.
        try {
            handle_->wait();
        } catch (...) {
        }
    }
    const std::string& logPath() const { return log_; }

private:
    std::string log_;
    std::unique_ptr<Poco::ProcessHandle> handle_;
};

// Looks only at the newest value, so earlier ones do not matter; false while nothing has arrived.
bool lastIs(ValueInbox& inbox, const std::string& path, const std::string& value) {
    const auto values = inbox.valuesOf(path);
    return !values.empty() && values.back() == value;
}

} // namespace

TEST(ObsStudioSmoke, RealObsInNamespace) {
    if (!onPath("obs") || !onPath("xvfb-run") || !onPath("unshare"))
        GTEST_SKIP() << "obs-studio, xvfb or unshare is not installed";
    char self[4096] = {};
    // readlink adds no terminator. The zeroed buffer and the byte held back by "- 1" supply it.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    Poco::Process::Env env;
    // Tells the inner test that it is inside the namespace; without it that test skips itself.
    env["TVQ_OBS_NETNS"] = "1";
    Poco::Pipe out;
    // -r maps the current user to root in a new user namespace, which is what allows -n to create
    // the network namespace without real root rights. Output and errors share one pipe.
    Poco::ProcessHandle handle = Poco::Process::launch(
        "unshare", {"-rn", self, "--gtest_filter=ObsStudioSmoke.InsideNamespace"}, std::string(), nullptr, &out, &out,
        env);
    // Read to the end before waiting: a child blocked on a full pipe would never exit.
    Poco::PipeInputStream stream(out);
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    const int code = handle.wait();
    // unshare puts its own name before its error messages. A machine that forbids namespaces skips
    // the test and does not fail it.
    if (text.find("unshare:") != std::string::npos) GTEST_SKIP() << "no network namespace here: " << text;
    EXPECT_EQ(code, 0) << text;
    // A skipped inner test also exits with 0, so the exit code alone does not prove that it ran.
    EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
}

TEST(ObsStudioSmoke, InsideNamespace) {
    if (Poco::Environment::get("TVQ_OBS_NETNS", "") != "1") GTEST_SKIP() << "runs only inside its namespace";
    ASSERT_EQ(std::system("ip link set lo up"), 0);
    Poco::TemporaryFile home;
    home.createDirectories();
    home.keepUntilExit();
    const std::string config = home.path() + "/.config/obs-studio";
    // Both files must be in place before OBS starts, because it loads them at startup.
    writeFile(config + "/global.ini", kGlobalIni);
    writeFile(config + "/basic/scenes/Untitled.json", kSceneCollection);

    // Declared after home, so OBS is ended before the home object is destroyed.
    ObsProcess obs(home.path());
    LogCapture log;
    ObsStudioImpl node("obs", "OBS", "127.0.0.1", 4455, kPassword, &log.logger());
    ValueInbox inbox;
    // Subscribing before connecting lets the first read deliver the starting values, which are
    // checked below.
    for (const char* path : {"/OBS/currentScene", "/OBS/previewScene", "/OBS/studioModeEnabled",
                             "/OBS/inputs/Clip-Audio/muted"})
        node.subscribe(path, inbox.callback());
    node.connect();
    // Software rendering on a virtual display: OBS takes a while to start.
    ASSERT_TRUE(eventually([&] { return node.state() == Connected; }, 90)) << tailOf(obs.logPath());
    EXPECT_TRUE(log.contains("OBS connected: 127.0.0.1:4455 (auth ok)"));

    auto device = node.tree()->getObject(0);
    // Collects the names under one folder, sorted so that the order OBS lists them in does not
    // matter. A missing folder gives an empty list, which then fails the comparison.
    const auto names = [&](const char* folder) {
        std::vector<std::string> found;
        auto children = device->getArray("children");
        for (std::size_t i = 0; i < children->size(); ++i) {
            if (children->getObject(i)->getValue<std::string>("name") != folder) continue;
            auto items = children->getObject(i)->getArray("children");
            for (std::size_t j = 0; j < items->size(); ++j) found.push_back(items->getObject(j)->getValue<std::string>("name"));
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    EXPECT_EQ(names("scenes"), (std::vector<std::string>{"Scene A", "Scene B"}));
    EXPECT_EQ(names("inputs"), std::vector<std::string>{"Clip Audio"});
    ASSERT_TRUE(eventually([&] { return lastIs(inbox, "/OBS/currentScene", "Scene A"); }));
    ASSERT_TRUE(eventually([&] { return lastIs(inbox, "/OBS/inputs/Clip-Audio/muted", "0"); }));

    // "Scene-B" is the dashed spelling of "Scene B". A true result only means the write was
    // accepted; the proof is the value that comes back from OBS.
    EXPECT_TRUE(node.set("/OBS/scenes/Scene-B/active", "1"));
    EXPECT_TRUE(eventually([&] { return lastIs(inbox, "/OBS/currentScene", "Scene B"); }));

    EXPECT_TRUE(node.set("/OBS/inputs/Clip-Audio/muted", "true"));
    EXPECT_TRUE(eventually([&] { return lastIs(inbox, "/OBS/inputs/Clip-Audio/muted", "1"); }));

    // Studio mode has to be on before the preview write below, since OBS has a separate preview
    // scene only in that mode. Hence ASSERT on its arrival.
    EXPECT_TRUE(node.set("/OBS/studioModeEnabled", "on"));
    ASSERT_TRUE(eventually([&] { return lastIs(inbox, "/OBS/studioModeEnabled", "1"); }));
    EXPECT_TRUE(node.set("/OBS/scenes/Scene-A/preview", "1"));
    EXPECT_TRUE(eventually([&] { return lastIs(inbox, "/OBS/previewScene", "Scene A"); })) << tailOf(obs.logPath());
    node.disconnect();
}
