#include "automation/CronMatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace tvq;

namespace {

class CronMatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // Unix seconds of a local time.
    static int64_t at(int year, int month, int day, int hour, int minute, int second)
    {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_sec = second;
        tm.tm_isdst = -1;
        return static_cast<int64_t>(std::mktime(&tm));
    }
};

TEST_F(CronMatchTest, MinuteFieldExamples)
{
    struct Case {
        const char* field;
        std::vector<int> matches;
    } cases[] = {
        {"1,15,30", {1, 15, 30}},
        {"10-20", {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"*/15", {0, 15, 30, 45}},
        {"10-59/20", {10, 30, 50}},
        {"5/10", {5}},
        {"/20", {0, 20, 40}},
        {"50-10", {}},
        {"5,*/0", {5}},
        {"*/0,5", {}},
        {"1,MON", {1}},
        {"5x", {5}},
        {"1,,2", {1, 2}},
        {"MON", {}},
        {"", {}},
        {" 7", {7}},
        {"+8", {8}},
        {"99999999999", {}},
    };
    for (const auto& c : cases) {
        std::vector<int> got;
        for (int m = 0; m <= 59; ++m)
            if (cronFieldMatches(c.field, m, 0, 59))
                got.push_back(m);
        EXPECT_EQ(got, c.matches) << "field '" << c.field << "'";
    }
    for (int m = 0; m <= 59; ++m) {
        EXPECT_TRUE(cronFieldMatches("*", m, 0, 59));
        EXPECT_TRUE(cronFieldMatches("0-100", m, 0, 59));
    }
}

TEST_F(CronMatchTest, DayAndMonthSteps)
{
    for (int d = 1; d <= 31; ++d)
        EXPECT_EQ(cronFieldMatches("*/2", d, 1, 31), d % 2 == 1) << d;
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(cronFieldMatches("*/3", m, 1, 12), m == 1 || m == 4 || m == 7 || m == 10) << m;
    for (int w = 0; w <= 6; ++w)
        EXPECT_FALSE(cronFieldMatches("7", w, 0, 6));
}

TEST_F(CronMatchTest, FiveAndSixFieldExpressions)
{
    // 2026-03-02 is a Monday, 2026-03-07 a Saturday.
    EXPECT_TRUE(cronMatches("0 6 * * 1-5", at(2026, 3, 2, 6, 0, 0)));
    EXPECT_FALSE(cronMatches("0 6 * * 1-5", at(2026, 3, 2, 6, 0, 1)));
    EXPECT_FALSE(cronMatches("0 6 * * 1-5", at(2026, 3, 7, 6, 0, 0)));
    EXPECT_TRUE(cronMatches("  0\t6 *\n* 1-5 ", at(2026, 3, 6, 6, 0, 0)));
    for (int s = 0; s < 60; ++s)
        EXPECT_EQ(cronMatches("*/10 * * * * *", at(2026, 3, 7, 12, 34, s)), s % 10 == 0) << s;
    EXPECT_FALSE(cronMatches("* * * *", at(2026, 3, 2, 6, 0, 0)));
    EXPECT_FALSE(cronMatches("* * * * * * *", at(2026, 3, 2, 6, 0, 0)));
    EXPECT_FALSE(cronMatches("", at(2026, 3, 2, 6, 0, 0)));
    // Day of month and day of week must both match: Friday the 13th only.
    EXPECT_TRUE(cronMatches("0 0 13 * 5", at(2026, 2, 13, 0, 0, 0)));
    EXPECT_FALSE(cronMatches("0 0 13 * 5", at(2026, 4, 13, 0, 0, 0)));  // the 13th, a Monday
    EXPECT_FALSE(cronMatches("0 0 13 * 5", at(2026, 3, 20, 0, 0, 0)));  // a Friday, not the 13th
    EXPECT_TRUE(cronMatches("0 0 * * 0", at(2026, 3, 8, 0, 0, 0)));     // Sunday is 0
    EXPECT_FALSE(cronMatches("0 0 * * 7", at(2026, 3, 8, 0, 0, 0)));
    EXPECT_TRUE(cronMatches("0 0 1 1 *", at(2027, 1, 1, 0, 0, 0)));     // January is 1
}

// What the scheduler can match passes; what it could never match as written is named.
TEST(CronProblem, WellFormedExpressionsPassAndOthersAreNamed)
{
    const std::string expected = " (expected *, n or a-b, each with an optional /step, numbers ";
    const struct {
        const char* cron;
        std::string problem;
    } cases[] = {
        {"* * * * *", ""},
        {"0 6 * * 1-5", ""},
        {"*/15 6-18/2 1,15 1-12 0-6", ""},
        {"30 */5 * * * *", ""},
        {"  0   6 * * *  ", ""},
        {"0,,30 * * * *", "has a malformed minute field \"0,,30\"" + expected + "0 to 59)"},
        {"", "must have 5 or 6 fields"},
        {"* * * *", "must have 5 or 6 fields"},
        {"* * * * * * *", "must have 5 or 6 fields"},
        {"60 * * * *", "has a malformed minute field \"60\"" + expected + "0 to 59)"},
        {"* 24 * * *", "has a malformed hour field \"24\"" + expected + "0 to 23)"},
        {"* * 0 * *", "has a malformed day of month field \"0\"" + expected + "1 to 31)"},
        {"* * * 13 *", "has a malformed month field \"13\"" + expected + "1 to 12)"},
        {"* * * * 7", "has a malformed day of week field \"7\"" + expected + "0 to 6)"},
        {"*/0 * * * *", "has a malformed minute field \"*/0\"" + expected + "0 to 59)"},
        {"5-2 * * * *", "has a malformed minute field \"5-2\"" + expected + "0 to 59)"},
        {"5x * * * *", "has a malformed minute field \"5x\"" + expected + "0 to 59)"},
        {"-1 * * * *", "has a malformed minute field \"-1\"" + expected + "0 to 59)"},
        {"61 * * * * *", "has a malformed second field \"61\"" + expected + "0 to 59)"},
        {"MON * * * *", "has a malformed minute field \"MON\"" + expected + "0 to 59)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cronProblem(c.cron), c.problem) << c.cron;
}

} // namespace
