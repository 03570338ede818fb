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

// A cron is refused only when the scheduler can never fire on it; however a field is written,
// it passes as long as some value of its range matches.
TEST(CronProblem, WhatTheSchedulerCanFireOnPasses)
{
    const char* const cases[] = {
        "* * * * *", "0 6 * * 1-5", "*/15 6-18/2 1,15 1-12 0-6", "30 */5 * * * *", "  0   6 * * *  ",
        // the minute field examples of the matcher
        "1,15,30 * * * *", "10-20 * * * *", "*/15 * * * *", "10-59/20 * * * *", "5/10 * * * *", "/20 * * * *",
        "0-100 * * * *", "5,*/0 * * * *", "1,MON * * * *", "5x * * * *",
        "0,,30 * * * *",   // empty items are skipped
        "0 0 13 * 5",      // Friday the 13th
        "0 0 29 2 *",      // once in four years
        "0 0 29 2 1",      // 29 February on a Monday: 2044
        "0 0 */2 */3 *", "0 0 1-31 1-12 0-6", "+5 * * * *", "0 0 * * 0-100", "59 59 23 31 12 6",
    };
    for (const char* cron : cases)
        EXPECT_EQ(cronProblem(cron), "") << cron;
}

TEST(CronProblem, WhatCanNeverFireIsNamed)
{
    const struct {
        std::string cron;
        std::string problem;
    } cases[] = {
        {"", "must have 5 or 6 fields"},
        {"   ", "must have 5 or 6 fields"},
        {"* * * *", "must have 5 or 6 fields"},
        {"* * * * * * *", "must have 5 or 6 fields"},
        {"every day", "must have 5 or 6 fields"},
        {"0 6 * * MON-FRI", "has a day of week field \"MON-FRI\" that matches no value from 0 to 6"},
        {"0 0 * JAN *", "has a month field \"JAN\" that matches no value from 1 to 12"},
        {"? * * * *", "has a minute field \"?\" that matches no value from 0 to 59"},
        {"*/0,5 * * * *", "has a minute field \"*/0,5\" that matches no value from 0 to 59"},
        {"*/0 * * * *", "has a minute field \"*/0\" that matches no value from 0 to 59"},
        {"50-10 * * * *", "has a minute field \"50-10\" that matches no value from 0 to 59"},
        {"60 * * * *", "has a minute field \"60\" that matches no value from 0 to 59"},
        {"-1 * * * *", "has a minute field \"-1\" that matches no value from 0 to 59"},
        {"* 24 * * *", "has an hour field \"24\" that matches no value from 0 to 23"},
        {"* * 0 * *", "has a day of month field \"0\" that matches no value from 1 to 31"},
        {"* * * 13 *", "has a month field \"13\" that matches no value from 1 to 12"},
        {"* * * * 7", "has a day of week field \"7\" that matches no value from 0 to 6"},
        {"61 * * * * *", "has a second field \"61\" that matches no value from 0 to 59"},
        {"99999999999 * * * *", "has a minute field \"99999999999\" that matches no value from 0 to 59"},
        {"*/99999999999 * * * *", "has a minute field \"*/99999999999\" that matches no value from 0 to 59"},
        {",,, * * * *", "has a minute field \",,,\" that matches no value from 0 to 59"},
        {"0 0 31 2 *", "has day of month \"31\", month \"2\" and day of week \"*\", which no date has together"},
        {"0 0 30 2 *", "has day of month \"30\", month \"2\" and day of week \"*\", which no date has together"},
        {"0 0 31 4,6,9,11 *",
         "has day of month \"31\", month \"4,6,9,11\" and day of week \"*\", which no date has together"},
        {"0\t0\n31 2\r\n*", "has day of month \"31\", month \"2\" and day of week \"*\", which no date has together"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cronProblem(c.cron), c.problem) << c.cron;
}

// Hostile texts end quickly with an answer and never throw.
TEST(CronProblem, HostileTextsAreJudgedWithoutHarm)
{
    const std::string manyItems = [] {
        std::string s;
        while (s.size() < 1000)
            s += "MON,";
        return s;
    }();
    EXPECT_EQ(cronProblem(manyItems + " * * * *"),
              "has a minute field \"" + manyItems + "\" that matches no value from 0 to 59");
    EXPECT_EQ(cronProblem("0\t6\n*\r* *\v*"), ""); // tabs and line ends separate fields as blanks do
    EXPECT_EQ(cronProblem(std::string(100000, ' ') + "* * * * *"), "");
}

// The check and the scheduler agree: every expression the check passes fires within the
// dates it walks, and the Part's examples fire where the table says.
TEST_F(CronMatchTest, APassedExpressionFires)
{
    // Friday the 13th, 29 February on a Monday and 31 May: each is found by the scheduler.
    EXPECT_TRUE(cronMatches("0 0 13 * 5", at(2026, 11, 13, 0, 0, 0)));
    EXPECT_TRUE(cronMatches("0 0 29 2 1", at(2044, 2, 29, 0, 0, 0)));
    EXPECT_TRUE(cronMatches("1,MON * * * *", at(2026, 5, 31, 10, 1, 0)));
    EXPECT_TRUE(cronMatches("5x 0-100 * * *", at(2026, 5, 31, 10, 5, 0)));
    EXPECT_TRUE(cronMatches("/20 * * * *", at(2026, 5, 31, 10, 40, 0)));
    EXPECT_TRUE(cronMatches("5,*/0 * * * *", at(2026, 5, 31, 10, 5, 0)));
    EXPECT_FALSE(cronMatches("5,*/0 * * * *", at(2026, 5, 31, 10, 6, 0)));
}

} // namespace
