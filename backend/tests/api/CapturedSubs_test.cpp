#include "api/CapturedSubs.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

RoutingGroupSub sub(const char* rxDevice, const char* rxChannel, const char* txDevice) {
    RoutingGroupSub s;
    s.kind = "dante";
    s.rxDevice = rxDevice;
    s.rxChannel = rxChannel;
    s.txDevice = txDevice;
    s.txChannel = "1";
    return s;
}

TEST(CapturedSubs, TheBrowsersSubscriptionWinsOverTheCapturedOne) {
    std::vector<RoutingGroupSub> subs = {sub("rx", "1", "from-body")};
    appendCapturedSubs(subs, {sub("rx", "1", "captured"), sub("rx", "2", "captured"), sub("rx2", "1", "captured")});
    ASSERT_EQ(subs.size(), 3u);
    EXPECT_EQ(subs[0].txDevice, "from-body");
    EXPECT_EQ(subs[1].rxChannel, "2");
    EXPECT_EQ(subs[2].rxDevice, "rx2");
    std::vector<RoutingGroupSub> none;
    appendCapturedSubs(none, {sub("a", "1", "x")});
    EXPECT_EQ(none.size(), 1u);
}

}  // namespace
}  // namespace tvq
