// When a cron expression fires next, in the service's local time, daylight saving included.

#include "automation/CronMatch.h"
#include "automation/CronNext.h"
#include "automation/LocalTimeText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace tvq;

namespace {

class CronNextTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    static void zone(const char* tz)
    {
        setenv("TZ", tz, 1);
        tzset();
    }
    static std::vector<std::string> texts(const std::vector<int64_t>& seconds)
    {
        std::vector<std::string> out;
        for (int64_t t : seconds)
            out.push_back(isoLocalTime(t));
        return out;
    }
};

TEST_F(CronNextTest, FiringsInTheServicesZone)
{
    struct Case {
        const char* tz;
        const char* cron;
        int64_t after;
        std::vector<std::string> next;
    } cases[] = {
        // 2026-12-17 06:00:00 UTC. In Berlin 08:05 comes at 07:05 UTC today.
        {"Europe/Berlin", "0 5 8 * * *", 1797487200,
         {"2026-12-17T08:05:00+01:00", "2026-12-18T08:05:00+01:00"}},
        {"UTC", "0 5 8 * * *", 1797487200, {"2026-12-17T08:05:00+00:00", "2026-12-18T08:05:00+00:00"}},
        // Five fields fire at second 0; day of month and day of week must both match.
        {"UTC", "*/30 9 * * 1", 1797487200, {"2026-12-21T09:00:00+00:00", "2026-12-21T09:30:00+00:00"}},
        {"UTC", "10,20 * * * * *", 1797487200, {"2026-12-17T06:00:10+00:00", "2026-12-17T06:00:20+00:00"}},
        // Spring: 02:30 does not exist on 2026-03-29 in Berlin, so that day does not fire.
        {"Europe/Berlin", "0 30 2 * * *", 1774656000,  // 2026-03-28 00:00 UTC
         {"2026-03-28T02:30:00+01:00", "2026-03-30T02:30:00+02:00"}},
        // Autumn: 02:30 comes twice on 2026-10-25 and fires once.
        {"Europe/Berlin", "0 30 2 * * *", 1792800000,  // 2026-10-24 00:00 UTC
         {"2026-10-24T02:30:00+02:00", "2026-10-25T02:30:00+02:00", "2026-10-26T02:30:00+01:00"}},
        // Once in years: 29 February on a Monday.
        {"UTC", "0 0 29 2 1", 1797487200, {"2044-02-29T00:00:00+00:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tz) + " " + c.cron);
        zone(c.tz);
        const std::vector<int64_t> next = cronNextFirings(c.cron, c.after, c.next.size());
        EXPECT_EQ(texts(next), c.next);
        for (int64_t t : next)
            EXPECT_TRUE(cronMatches(c.cron, t)) << "the scheduler's own matcher agrees";
    }
}

TEST_F(CronNextTest, AnExpressionThatNeverFiresHasNoFirings)
{
    EXPECT_TRUE(cronNextFirings("0 0 31 2 *", 0, 5).empty());
    EXPECT_TRUE(cronNextFirings("not cron", 0, 5).empty());
    EXPECT_TRUE(cronNextFirings("* * * * *", 0, 0).empty());
}

TEST_F(CronNextTest, TheZoneIsStatedWithItsOffset)
{
    zone("Europe/Berlin");
    EXPECT_EQ(localZoneName(), "Europe/Berlin");
    EXPECT_EQ(localOffsetText(1797487200), "+01:00");
    EXPECT_EQ(localOffsetText(1782864000), "+02:00");  // 2026-07-01
    EXPECT_EQ(localZoneAbbreviation(1782864000), "CEST");
    zone("America/St_Johns");
    EXPECT_EQ(localOffsetText(1797487200), "-03:30");
}

} // namespace
