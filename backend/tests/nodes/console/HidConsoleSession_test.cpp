// The output-report writer of the console device loop: size limit, framing, no device.
#include "nodes/console/hid/HidConsoleSession.h"

#include "nodes/console/ConsoleTestSupport.h"
#include "peers/FakeHid.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace tvq::nodes::hid {
namespace {

TEST(HidConsoleSession, WritesOnlyCommandsThatFitThePayload) {
    test::LogCapture log;
    test::FakeHidBackend backend;
    auto console = backend.addConsole(kAirenceProductId, L"Airence", L"");
    ConsoleProfile profile;
    profile.tag = "Airence";
    profile.productId = kAirenceProductId;
    profile.payloadBytes = 8;
    // Atomic because the hook can run on the session's device loop while the test thread reads the
    // count.
    std::atomic<int> opened{0};
    HidConsoleSession session(backend, log.logger(), "c1", "", profile,
                              HidConsoleSession::Hooks{[](NodeState) {},
                                                       [&](const std::string&, const std::string&,
                                                           const std::string&) { ++opened; },
                                                       [] {}, [](const uint8_t*, std::size_t) {}, [] {}});
    const uint8_t nine[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_FALSE(session.writeReport(nine, 8));  // nothing open yet
    ASSERT_TRUE(session.start());
    // start() returns before the device is open, so the test has to wait before it writes.
    ASSERT_TRUE(test::eventually([&] { return session.isOpen(); }));

    // A command one byte too long is refused whole, not shortened: the writes below hold no trace
    // of it.
    EXPECT_FALSE(session.writeReport(nine, 9));
    EXPECT_TRUE(session.writeReport(nine, 8));
    // A length of 0 is valid and still sends a frame, one with an empty payload.
    EXPECT_TRUE(session.writeReport(nine, 0));
    EXPECT_EQ(console->writes(), (std::vector<std::vector<uint8_t>>{test::outputFrame({1, 2, 3, 4, 5, 6, 7, 8}, 8),
                                                                    test::outputFrame({}, 8)}));
    session.stop();
    EXPECT_FALSE(session.isOpen());
    // After stop() a write is refused just as before the first open, even though the command would
    // fit.
    EXPECT_FALSE(session.writeReport(nine, 2));
    // One start gives one call of the opened hook; the refused writes did not open the device
    // again.
    EXPECT_EQ(opened, 1);
}

} // namespace
} // namespace tvq::nodes::hid
