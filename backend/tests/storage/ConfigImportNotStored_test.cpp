// An import a write of which the database did not take ends with the reason and stores nothing
// of it: the database keeps the configuration it held before.
#include "ConfigTransferSupport.h"

#include <Poco/Data/Session.h>

#include <gtest/gtest.h>

using namespace tvq;
using namespace tvq::test;

namespace {

TEST(ConfigImportNotStored, EndsWithTheReasonAndStoresNothingOfIt)
{
    TempDir dir;
    Poco::AutoPtr<LogCapture> capture;
    Poco::Logger& logger = capturingLogger(capture);
    StorageStack stack{dir, logger};
    {
        // The tasks come after the nodes, variables and rules: those were written when it fails.
        Poco::Data::Session session("SQLite", stack.db->path());
        session << "DROP TABLE tq_1_scheduled_tasks", Poco::Data::Keywords::now;
    }
    const std::string document =
        R"({"format":"norvelcom-tolvareen-config","formatVersion":1,)"
        R"("nodes":[{"id":"11111111-1111-4111-8111-111111111111","type":"osc","name":"Desk","ip":"127.0.0.1","port":8000}],)"
        R"("variables":[{"id":"55555555-5555-4555-8555-555555555555","name":"level","protocol":"udp",)"
        R"("ip":"10.0.0.1:9000","path":"/lvl","value":"7","variable":"var00001"}],)"
        R"("scheduledTasks":[{"id":"77777777-7777-4777-8777-777777777777","name":"morning","cron":"0 6 * * 1-5",)"
        R"("targetId":"g"}]})";
    auto report = stack.import(document, ImportMode::Append);
    EXPECT_FALSE(report->getValue<bool>("ok"));
    EXPECT_EQ(report->getValue<std::string>("phase"), "store");
    EXPECT_EQ(report->getValue<std::string>("error").rfind("the configuration was not stored: ", 0), 0u)
        << report->getValue<std::string>("error");
    EXPECT_TRUE(capture->contains("config import: not stored: ", 3));

    Database reopened(stack.db->path(), logger);
    ASSERT_TRUE(reopened.open());
    EXPECT_TRUE(reopened.loadNodeRows().empty());
    ValueStore stored;
    reopened.loadDataPoints(stored);
    EXPECT_TRUE(stored.stores().empty());
    EXPECT_TRUE(stored.subscribes().empty());
}

} // namespace
