#include "nodes/console/DhdControlImpl.h"
#include "nodes/console/DhdLevelWorker.h"
#include "support/HangDeadline.h"
#include "support/LogCapture.h"
#include "support/PythonPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tvq;
using tvq::nodes::DhdControlImpl;
using tvq::test::LogCapture;
using tvq::test::PythonPeer;

namespace {

struct LevelInbox {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> texts;
    DhdControlImpl::LevelListener listener() {
        return [this](const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            texts.push_back(text);
            cv.notify_all();
        };
    }
    std::vector<std::string> waitFor(std::size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, test::kHangDeadline, [&] { return texts.size() >= n; });
        return texts;
    }
};

} // namespace

TEST(DhdLevelWorker, SnapshotThenLivePushesReachEveryListener) {
    PythonPeer peer("dhd_peer.py", {"0", "tok-7"});
    const auto port = static_cast<uint16_t>(std::stoi(peer.readLine()));
    LogCapture log;
    LevelInbox early;
    DhdControlImpl node("d1", "dhd", "127.0.0.1", port, "tok-7", &log.logger());
    node.addLevelListener(early.listener()); // before connect: reaches the worker connect starts
    node.addLevelListener({});               // ignored
    EXPECT_EQ(node.levelListenerCount(), 1u);
    ASSERT_TRUE(node.connect());

    // Member names in text order: 1, 10, 2; a missing "_mode" reads "PPM".
    const auto snapshot = early.waitFor(3);
    ASSERT_EQ(snapshot.size(), 3u);
    EXPECT_EQ(snapshot[0], R"({"channel":1,"correlation":0.9,"left":-20,"mode":"PPM","name":"MIC 1","right":-21.5})");
    EXPECT_EQ(snapshot[1], R"({"channel":10,"correlation":0,"left":-12.5,"mode":"PPM","name":"PGM","right":-125})");
    EXPECT_EQ(snapshot[2], R"({"channel":2,"correlation":0,"left":-30,"mode":"VU","name":"MIC 2","right":-31})");
    ASSERT_TRUE(log.waitFor("DHD level-subscribe live: 127.0.0.1:" + std::to_string(port)));

    // A push keeps what it does not name; an unknown channel starts from the defaults; a
    // name that is no channel number or a huge one costs only itself.
    peer.writeLine(R"(levels {"2":{"_right":-3},"7":{"_left":-20},"x":{"_left":1},"99999999999":{"_left":1},"8":"bad"})");
    const auto live = early.waitFor(5);
    ASSERT_EQ(live.size(), 5u);
    EXPECT_EQ(live[3], R"({"channel":2,"correlation":0,"left":-30,"mode":"VU","name":"MIC 2","right":-3})");
    EXPECT_EQ(live[4], R"({"channel":7,"correlation":0,"left":-20,"mode":"","name":"","right":-125})");

    // A late listener first gets every known channel in channel order.
    LevelInbox late;
    node.addLevelListener(late.listener());
    const auto replay = late.waitFor(4);
    ASSERT_EQ(replay.size(), 4u);
    EXPECT_EQ(replay[0].substr(0, 12), R"({"channel":1)");
    EXPECT_EQ(replay[3].substr(0, 13), R"({"channel":10)");

    // Garbage from the console is ignored and the worker stays live.
    peer.writeLine(R"(push {"method":"update","payload":{"audio":{"levels":[1,2]}}})");
    peer.writeLine(R"(push not json at all)");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    peer.writeLine(R"(levels {"1":{"_left":"-6.5"}})");
    EXPECT_EQ(late.waitFor(5).back(), R"({"channel":1,"correlation":0.9,"left":-6.5,"mode":"PPM","name":"MIC 1","right":-21.5})");
    node.disconnect();
}

TEST(DhdLevelWorker, ConsoleWithoutLevelMetersSwitchesItOff) {
    PythonPeer peer("dhd_peer.py", {"0", "tok-7", "--no-levels"});
    const auto port = static_cast<uint16_t>(std::stoi(peer.readLine()));
    LogCapture log;
    DhdControlImpl node("d1", "dhd", "127.0.0.1", port, "tok-7", &log.logger());
    ASSERT_TRUE(node.connect());
    ASSERT_TRUE(log.waitFor("DHD level meters: 127.0.0.1:" + std::to_string(port) +
                            " has no /audio/levels (error 1203) - not a DHD core? "
                            "The level meters stay off for this node."));
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    EXPECT_EQ(log.count("DHD level meters: "), 1u); // no retry
    // The worker is in its 20 s pause between pings: the stop ends it rather than waiting it out.
    const auto started = std::chrono::steady_clock::now();
    node.disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

TEST(DhdLevelWorker, AFloodOfChannelNumbersKeepsAtMostTheCapForLateListeners) {
    PythonPeer peer("dhd_peer.py", {"0", "tok-7"});
    const auto port = static_cast<uint16_t>(std::stoi(peer.readLine()));
    LogCapture log;
    LevelInbox early;
    DhdControlImpl node("d1", "dhd", "127.0.0.1", port, "tok-7", &log.logger());
    node.addLevelListener(early.listener());
    ASSERT_TRUE(node.connect());
    ASSERT_EQ(early.waitFor(3).size(), 3u);
    ASSERT_TRUE(log.waitFor("DHD level-subscribe live: 127.0.0.1:" + std::to_string(port)));

    constexpr int kFlood = 5000; // channels 1..5000: three of them known already
    std::string levels = "levels {";
    for (int channel = 1; channel <= kFlood; ++channel)
        levels += (channel > 1 ? ",\"" : "\"") + std::to_string(channel) + "\":{\"_left\":-1}";
    peer.writeLine(levels + "}");
    // Every channel still reaches the listeners of the moment.
    ASSERT_EQ(early.waitFor(3 + kFlood).size(), 3u + kFlood);

    LevelInbox late;
    node.addLevelListener(late.listener());
    EXPECT_EQ(late.waitFor(nodes::DhdLevelWorker::kMaxChannels).size(), nodes::DhdLevelWorker::kMaxChannels);
    EXPECT_EQ(log.count("DHD level channels limit reached", Poco::Message::PRIO_WARNING), 1u);
    node.disconnect();
}
