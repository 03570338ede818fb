// Two thousand idle browsers on the hub through the HTTP front: each upgraded connection
// leaves the front, so the front keeps serving while they are all connected.

#include "support/HangDeadline.h"
#include "support/WsTestHub.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

using test::Browser;
using test::Hub;

TEST(WsManyClientsTest, TwoThousandIdleBrowsersKeepWorking)
{
    constexpr std::size_t kBrowsers = 2000;
    Hub hub(4);
    std::vector<std::unique_ptr<Browser>> browsers;
    browsers.reserve(kBrowsers);
    for (std::size_t i = 0; i < kBrowsers; ++i) {
        browsers.push_back(std::make_unique<Browser>(hub.port()));
        ASSERT_EQ(browsers.back()->nextType(), "session.welcome") << "browser " << i;
    }
    ASSERT_TRUE(hub.waitForSize(kBrowsers));

    hub.registry->broadcast("to everyone");
    // Two thousand sends may take a loaded machine longer than one receive's time-out: a browser
    // waits for the message until the hang deadline, not just one receive.
    const auto deadline = std::chrono::steady_clock::now() + test::kHangDeadline;
    for (std::size_t i = 0; i < kBrowsers; ++i) {
        auto& b = *browsers[i];
        std::string text;
        int frames = 0;
        while (text != "to everyone" && frames < 7 && std::chrono::steady_clock::now() < deadline) {
            text = b.frame(); // the six snapshots come first; "" is a receive that timed out
            if (!text.empty())
                ++frames;
        }
        EXPECT_EQ(text, "to everyone") << "browser " << i;
    }
    browsers.front()->send(R"({"type":"tolvareen.ping"})");
    EXPECT_EQ(browsers.front()->message(), R"({"type":"tolvareen.pong"})");

    // The front still answers a plain request at once.
    Poco::Net::HTTPClientSession plain("127.0.0.1", hub.port());
    plain.setTimeout(Poco::Timespan(5, 0));
    Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, "/ws", Poco::Net::HTTPRequest::HTTP_1_1);
    plain.sendRequest(request);
    Poco::Net::HTTPResponse response;
    plain.receiveResponse(response);
    EXPECT_EQ(response.getStatus(), Poco::Net::HTTPResponse::HTTP_BAD_REQUEST);

    browsers.clear();
    EXPECT_TRUE(hub.waitForSize(0));
}

} // namespace
} // namespace tvq
