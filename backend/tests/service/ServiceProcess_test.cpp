// The real service executable: help, start-up line, configuration warnings, exit codes, and an
// orderly stop on SIGTERM.

#include "FrontTestServer.h"
#include "support/NetNamespace.h"

#include <Poco/File.h>
#include <Poco/FileStream.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/WebSocket.h>
#include <Poco/Pipe.h>
#include <Poco/PipeStream.h>
#include <Poco/Process.h>
#include <Poco/StreamCopier.h>
#include <Poco/TemporaryFile.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <regex>
#include <thread>

namespace tvq {
namespace {

// Runs the built service as a child process and judges it from outside, by its exit status, its
// log file and its answers over HTTP and WebSocket. The fixture gives each test a temporary data
// folder and runs it in a private network; a test writes a config, calls start(), waits for health
// or for the exit, and then reads the log. pid_ links these steps: start() sets it, and a test
// that has collected its child puts it back to -1 so that TearDown leaves it alone. The executable
// is expected one folder above the test binary's own.
std::string serviceExecutable() {
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path() / "norvelcom-tolvareen-svc").string();
}

// A log that does not exist yet reads as empty text, so callers can poll for a line before the
// service has created the file.
std::string readFile(const std::string& path) {
    try {
        Poco::FileInputStream in(path);
        std::string s;
        Poco::StreamCopier::copyToString(in, s);
        return s;
    } catch (...) {
        return {};
    }
}

// Port 0 lets the kernel pick; the probe closes on return, so the number is only likely to be free
// still when the service binds it.
Poco::UInt16 freePort() {
    Poco::Net::ServerSocket probe(Poco::Net::SocketAddress("127.0.0.1", 0));
    return probe.address().port();
}

// Exit status after at most `limit`; nullopt while it still runs.
std::optional<int> waitExit(pid_t pid, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        // WNOHANG returns 0 while the child runs. A match also reaps the child, so its status can
        // be had only once. Death by a signal is reported as 128 plus its number, 143 for SIGTERM
        // (15), so an expected 0 also proves that no signal killed the service.
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

class ServiceProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        exe_ = serviceExecutable();
        if (!Poco::File(exe_).exists()) GTEST_SKIP() << "service executable not built: " << exe_;
        // The service browses mDNS from its start: it only runs in a network of the test's own.
        static const bool isolated = [] {
            // Kept in a static, the result is worked out once per test process and shared by the
            // tests after it.
            test::NetNamespace ns;
            return ns.enter();
        }();
        if (!isolated) GTEST_SKIP() << "cannot create a network namespace";
        dir_.createDirectories();
        // Only the path is set here, the folder is not made: the help test relies on that to see
        // whether the service created anything.
        programData_ = dir_.path() + "/pd";
        root_ = programData_ + "/Kestrabond/Norvelcom/Tolvareen/";
    }
    void TearDown() override {
        // The check for a positive pid matters: kill() with -1 would signal every process this
        // user may signal. A child is still here when a failed ASSERT left the test early.
        if (pid_ > 0 && !waitExit(pid_, std::chrono::seconds(0))) {
            kill(pid_, SIGKILL);
            waitExit(pid_, std::chrono::seconds(5));
        }
    }

    void writeConfig(const std::string& text) {
        // Creating folders that exist already is no error, and opening the file truncates it, so a
        // retry can write its new port over the old one.
        Poco::File(root_ + "config").createDirectories();
        Poco::FileOutputStream out(root_ + "config/tolvareen.cfg");
        out << text;
    }
    void start(const std::vector<std::string>& args = {}, Poco::Pipe* out = nullptr) {
        // PROGRAMDATA moves the service's config, log and database under the temporary folder.
        // launch() does not wait, so callers must wait for health or the exit themselves.
        Poco::Process::Env env{{"PROGRAMDATA", programData_}};
        Poco::ProcessHandle handle = Poco::Process::launch(exe_, args, dir_.path(), nullptr, out, nullptr, env);
        pid_ = handle.id();
    }
    std::string log() { return readFile(root_ + "data/tolvareen.log"); }

    // Starts the service on a port that was free a moment ago; another process may take it in
    // between, so a start that fails for that reason is tried again on another port.
    Poco::UInt16 startServing(const std::string& extraConfig = "") {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const Poco::UInt16 port = freePort();
            writeConfig("[http]\nhost = 127.0.0.1\nport = " + std::to_string(port) + "\n" + extraConfig);
            start();
            if (waitHealthy(port)) {
                // The front answers from its own threads as soon as it is up, so a request
                // can be answered before the start line has been written.
                for (int i = 0; i < 250 && log().find("Tolvareen started at port") == std::string::npos; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return port;
            }
            // Only a lost race for the port is worth another attempt. Any other failure returns 0,
            // which callers assert on, and leaves pid_ set for TearDown.
            if (log().find("Address already in use") == std::string::npos) return 0;
            waitExit(pid_, std::chrono::seconds(10));
            pid_ = -1;
            // The old log has to go, or its "Address already in use" would be taken for the next
            // attempt's failure.
            Poco::File(root_ + "data/tolvareen.log").remove();
        }
        return 0;
    }
    bool waitHealthy(Poco::UInt16 port) {
        for (int i = 0; i < 500; ++i) {
            try {
                // A request that throws only means the service is not listening yet; the loop
                // tries again after 20 ms, up to 500 times.
                if (test::request("127.0.0.1", port, "GET", "/health").status == 200) return true;
            } catch (...) {
            }
            if (waitExit(pid_, std::chrono::seconds(0))) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::string exe_;
    Poco::TemporaryFile dir_{};
    std::string programData_, root_;
    pid_t pid_ = -1;
};

TEST_F(ServiceProcessTest, HelpPrintsUsageAndCreatesNothing) {
    Poco::Pipe out;
    start({"--help"}, &out);
    Poco::PipeInputStream in(out);
    std::string text;
    // Reads until the child closes its end of the pipe, before waiting for the exit: a child
    // blocked on a full pipe would never end.
    Poco::StreamCopier::copyToString(in, text);
    EXPECT_EQ(waitExit(pid_, std::chrono::seconds(10)), 0);
    pid_ = -1;
    EXPECT_NE(text.find("[OPTIONS]"), std::string::npos) << text;
    EXPECT_NE(text.find("Pfad zur Config-Datei"), std::string::npos) << text;
    EXPECT_FALSE(Poco::File(programData_).exists());
}

TEST_F(ServiceProcessTest, StartsServesAndStopsOnSigterm) {
    // "soon" is no number: the service must warn, fall back to 30 s and still start.
    const Poco::UInt16 port = startServing("[nodes]\nretry_seconds = soon\n");
    ASSERT_NE(port, 0) << log();
    const std::string port_s = std::to_string(port);
    const std::regex startLine(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[Information\] Application: Tolvareen started at port )" +
                               port_s + R"( \(http://127\.0\.0\.1:)" + port_s + R"(\))");
    EXPECT_TRUE(std::regex_search(log(), startLine)) << log();
    EXPECT_NE(log().find("[Warning] Application: Read nodes.retry_seconds failed (default 30 s): "),
              std::string::npos) << log();
    EXPECT_TRUE(Poco::File(root_ + "data/tolvareen.db").exists());

    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(waitExit(pid_, std::chrono::seconds(20)), 0);
    pid_ = -1;
    const std::string text = log();
    const auto stop = text.find("Stop-Signal - tolvareen faehrt herunter ...");
    const auto end = text.find("tolvareen beendet.");
    EXPECT_NE(stop, std::string::npos) << text;
    EXPECT_NE(end, std::string::npos) << text;
    // npos is the largest value, so a missing end line would pass this comparison; the two checks
    // above rule that out.
    EXPECT_LT(stop, end);
}

TEST_F(ServiceProcessTest, SigtermWithAnOpenWebSocketStopsCleanly) {
    const Poco::UInt16 port = startServing();
    ASSERT_NE(port, 0) << log();

    Poco::Net::HTTPClientSession session("127.0.0.1", port);
    Poco::Net::HTTPRequest req("GET", "/ws", Poco::Net::HTTPMessage::HTTP_1_1);
    Poco::Net::HTTPResponse resp;
    // The constructor performs the upgrade handshake and throws if it is refused. The socket stays
    // open until the test returns, so it is still connected when the signal arrives.
    Poco::Net::WebSocket ws(session, req, resp);
    ws.setReceiveTimeout(Poco::Timespan(10, 0));
    char buf[65536];
    int flags = 0;
    const int n = ws.receiveFrame(buf, sizeof buf, flags);
    ASSERT_GT(n, 0);
    EXPECT_NE(std::string(buf, static_cast<std::size_t>(n)).find("session.welcome"), std::string::npos);

    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(waitExit(pid_, std::chrono::seconds(20)), 0);
    pid_ = -1;
    EXPECT_NE(log().find("tolvareen beendet."), std::string::npos) << log();
}

TEST_F(ServiceProcessTest, BusyPortExits70) {
    // The holder listens for the whole test, so the service's bind is sure to fail.
    Poco::Net::ServerSocket holder(Poco::Net::SocketAddress("127.0.0.1", 0));
    writeConfig("[http]\nhost = 127.0.0.1\nport = " + std::to_string(holder.address().port()) + "\n");
    start();
    EXPECT_EQ(waitExit(pid_, std::chrono::seconds(20)), 70);
    pid_ = -1;
    EXPECT_NE(log().find("[Critical] Application: HTTP-Bootstrap (network) failed: "), std::string::npos)
        << log();
}

TEST_F(ServiceProcessTest, NoWorkerThreadsExits70) {
    // Port 0 binds any free port, so only the thread count can fail the start.
    writeConfig("[http]\nhost = 127.0.0.1\nport = 0\nthreads = 0\n");
    start();
    EXPECT_EQ(waitExit(pid_, std::chrono::seconds(20)), 70);
    pid_ = -1;
    // Without the "(network)" of the busy port's message: this failure is not a socket error.
    EXPECT_NE(log().find("[Critical] Application: HTTP-Bootstrap failed: "), std::string::npos) << log();
}

TEST_F(ServiceProcessTest, UnopenableDatabaseExits70) {
    // The parent folders do not exist, so the file cannot be created; port 0 keeps the HTTP side
    // from failing instead.
    const std::string db = dir_.path() + "/no/such/folder/x.db";
    writeConfig("[http]\nhost = 127.0.0.1\nport = 0\n[database]\npath = " + db + "\n");
    start();
    EXPECT_EQ(waitExit(pid_, std::chrono::seconds(20)), 70);
    pid_ = -1;
    EXPECT_NE(log().find("[Critical] Application: Database::open failed at " + db), std::string::npos) << log();
}

TEST_F(ServiceProcessTest, NamedConfigFileIsRead) {
    // Lies outside the default config folder, where this test writes nothing, so an answer on the
    // chosen port shows that the named file was read.
    const std::string named = dir_.path() + "/other.CFG";
    bool served = false;
    for (int attempt = 0; attempt < 5 && !served; ++attempt) {
        const Poco::UInt16 port = freePort();
        {
            // The inner block closes the stream, so the whole config is on disk before the service
            // starts.
            Poco::FileOutputStream out(named);
            out << "[http]\nhost = 127.0.0.1\nport = " << port << "\n";
        }
        start({"--config=" + named});
        served = waitHealthy(port);
        if (!served) {
            ASSERT_NE(log().find("Address already in use"), std::string::npos) << log();
            waitExit(pid_, std::chrono::seconds(10));
            pid_ = -1;
        }
    }
    ASSERT_TRUE(served) << log();
    // SIGINT must end the service as cleanly as SIGTERM does in the tests above.
    kill(pid_, SIGINT);
    EXPECT_EQ(waitExit(pid_, std::chrono::seconds(20)), 0);
    pid_ = -1;
}

}  // namespace
}  // namespace tvq
