// The service's clock and the next firings of a cron expression, as the API states them.

#include "ApiTestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace tvq {
namespace {

using test::ApiEnv;
using test::jsonObject;

// Runs the time and next-firing routes with the process set to Berlin time, and checks zone,
// offset and firing times in the replies. The environment is a member, so it is constructed before
// SetUp changes TZ: the replies must follow a zone set after that. Expected values hold on
// whatever day the test runs.
class TimeRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    // TZ belongs to the whole process, so it is set to UTC for the tests that follow.
    void TearDown() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    test::ApiTempDir dir_;
    ApiEnv env_{dir_.path()};
};

TEST_F(TimeRoutesTest, TheServiceStatesItsZoneAndOffset) {
    auto r = env_.call("GET", "/api/time");
    ASSERT_EQ(r.status, 200) << r.body;
    auto time = jsonObject(r.body);
    EXPECT_EQ(time->getValue<std::string>("zone"), "Europe/Berlin");
    const std::string offset = time->getValue<std::string>("offset");
    // Winter or summer time, depending on the date of the run.
    EXPECT_TRUE(offset == "+01:00" || offset == "+02:00") << offset;
    const std::string now = time->getValue<std::string>("now");
    // 19 characters of date and time plus 6 of offset, such as "+01:00", make 25; the offset
    // therefore starts at index 19.
    EXPECT_EQ(now.size(), 25u) << now;
    EXPECT_EQ(now.substr(19), offset);
}

TEST_F(TimeRoutesTest, NextFiringsInTheServicesTime) {
    auto r = env_.call("GET", "/api/scheduled-tasks/next?cron=0%205%208%20*%20*%20*&count=3");
    ASSERT_EQ(r.status, 200) << r.body;
    auto reply = jsonObject(r.body);
    EXPECT_EQ(reply->getValue<std::string>("zone"), "Europe/Berlin");
    EXPECT_EQ(reply->getValue<std::string>("cron"), "0 5 8 * * *");
    auto next = reply->getArray("next");
    ASSERT_EQ(next->size(), 3u);
    for (std::size_t i = 0; i < next->size(); ++i) {
        const std::string at = next->getElement<std::string>(static_cast<unsigned>(i));
        // Characters 0 to 9 are the date, which depends on the day of the run, so the comparison
        // starts at the "T". Six fields begin with the second: "0 5 8" is 08:05:00.
        EXPECT_EQ(at.substr(10, 9), "T08:05:00") << at;
    }
    test::expectRoutes(env_, {
        {"GET", "/api/scheduled-tasks/next", "", 400, R"({"error":"cron required","ok":false})"},
        {"GET", "/api/scheduled-tasks/next?cron=*%20*", "", 400, R"({"error":"cron must have 5 or 6 fields","ok":false})"},
        {"GET", "/api/scheduled-tasks/next?cron=*%20*%20*%20*%20*&count=11", "", 400,
         R"({"error":"count must be 1 to 10","ok":false})"},
        {"GET", "/api/scheduled-tasks/next?cron=*%20*%20*%20*%20*&count=x", "", 400,
         R"({"error":"count must be 1 to 10","ok":false})"},
    });
}

}  // namespace
}  // namespace tvq
