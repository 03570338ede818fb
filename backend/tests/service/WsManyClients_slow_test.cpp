// Two thousand idle browsers on the hub through the HTTP front: each upgraded connection
// leaves the front, so the front keeps serving while they are all connected.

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
    for (std::size_t i = 0; i < kBrowsers; ++i) {
        auto& b = *browsers[i];
        std::string text;
        for (int n = 0; n < 7 && text != "to everyone"; ++n)
            text = b.frame(); // the six snapshots come first
        EXPECT_EQ(text, "to everyone") << "browser " << i;
    }
    browsers.front()->send(R"({"type":"tolvareen.ping"})");
    EXPECT_EQ(browsers.front()->frame(), R"({"type":"tolvareen.pong"})");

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
