// An import a write of which the database did not take ends with the reason and stores nothing
// of it: the database keeps the configuration it held before, and so does the running service.
#include "ConfigTransferSupport.h"

#include "storage/ImportCutoff.h"

#include <Poco/Data/Session.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tvq;
using namespace tvq::test;

namespace {

// A line per node, entry and global variable, as the running service holds them, sorted.
std::vector<std::string> runningState(StorageStack& stack)
{
    // The lines are compared as a whole before and after a failed import, so a field that is not
    // written into a line here can change without any test noticing. A node's name is such a
    // field.
    std::vector<std::string> lines;
    for (const std::string& id : stack.nodes->nodeIds()) {
        const auto node = stack.nodes->getNode(id);
        lines.push_back("node " + id + " " + node->type() + " " + node->host() + ":" + std::to_string(node->port()));
    }
    // The kind leads each line, so the same entry held in two lists gives two different lines.
    const auto entries = [&](const char* kind, const std::vector<DataPoint>& list) {
        for (const DataPoint& dp : list)
            lines.push_back(std::string(kind) + " " + dp.idText() + " " + dp.name + " " + dp.protocol + "://" +
                            dp.ip + dp.path + " var=" + dp.variable + " dest=" + dp.destination + " code=" + dp.code);
    };
    entries("rule", stack.store->rules());
    entries("store", stack.store->stores());
    entries("subscribe", stack.store->subscribes());
    // Slots with neither name nor value are left out, so a global variable that an import added
    // and did not take back shows up as an extra line.
    for (std::size_t i = 0; i < GlobalVars::kSize; ++i)
        if (!stack.vars->getName(i).empty() || !stack.vars->getValue(i).empty())
            lines.push_back("global " + std::to_string(i) + " " + stack.vars->getName(i) + "=" + stack.vars->getValue(i));
    // Sorting makes the comparison independent of the order in which the service holds its nodes
    // and entries, which a rollback need not keep.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Makes a later import fail at its first write of a task. The table is dropped through a second
// session on the same database file while the stack stays open, so the stack itself is not told of
// it.
void dropTasksTable(StorageStack& stack)
{
    Poco::Data::Session session("SQLite", stack.db->path());
    session << "DROP TABLE tq_1_scheduled_tasks", Poco::Data::Keywords::now;
}

// The JSON object is left open here: each user adds its sections and the closing brace.
const std::string kHeader = R"({"format":"norvelcom-tolvareen-config","formatVersion":1,)";
const std::string kDesk = "11111111-1111-4111-8111-111111111111";

// Compares the running service with a snapshot taken before the failed import, then does the same
// with a second stack opened on the same folder. The first comparison covers what is held in
// memory, the second what the database kept.
TEST(ConfigImportNotStored, TheRunningServiceIsTakenBackToWhatIsStored)
{
    // What runs before: a node, a variable, a rule and a global variable.
    const std::string before =
        kHeader + R"("nodes":[{"id":")" + kDesk + R"(","type":"osc","name":"Desk","ip":"127.0.0.1","port":8000}],)"
        R"("variables":[{"id":"55555555-5555-4555-8555-555555555555","name":"level","protocol":"udp",)"
        R"("ip":"10.0.0.1:9000","path":"/lvl","value":"7","variable":"var00001"}],)"
        R"("rules":[{"id":"66666666-6666-4666-8666-666666666666","name":"fader","protocol":"udp",)"
        R"("ip":"10.0.0.2:9000","path":"/in","destination":"node://)" + kDesk + R"(/OSC/out","code":"x"}],)"
        R"("globalVars":[{"index":0,"name":"studio","value":"A"}]})";
    // The import changes each of them, adds one of each and ends on a write that fails.
    const std::string changing =
        kHeader + R"("nodes":[{"id":")" + kDesk + R"(","type":"osc","name":"Desk","ip":"127.0.0.1","port":8001},)"
        R"({"id":"22222222-2222-4222-8222-222222222222","type":"osc","name":"New","ip":"127.0.0.1","port":8002}],)"
        R"("variables":[{"id":"55555555-5555-4555-8555-555555555555","name":"renamed","protocol":"udp",)"
        R"("ip":"10.0.0.1:9000","path":"/lvl","value":"7","variable":"var00001"},)"
        R"({"id":"57575757-5757-4757-8757-575757575757","name":"new","protocol":"udp",)"
        R"("ip":"10.0.0.3:9000","path":"/new","value":"1","variable":"var00002"}],)"
        R"("rules":[{"id":"66666666-6666-4666-8666-666666666666","name":"fader","protocol":"udp",)"
        R"("ip":"10.0.0.4:9000","path":"/moved","destination":"node://)" + kDesk + R"(/OSC/out","code":"y"}],)"
        R"("globalVars":[{"index":0,"name":"studio","value":"B"},{"index":1,"name":"new","value":"C"}],)"
        R"("scheduledTasks":[{"id":"77777777-7777-4777-8777-777777777777","name":"morning","cron":"0 6 * * 1-5",)"
        R"("targetId":"g"}]})";
    // Each mode gets its own folder and stack, since the dropped table would make the next round
    // unusable.
    for (const ImportMode mode : {ImportMode::Append, ImportMode::Replace}) {
        SCOPED_TRACE(importModeName(mode));
        TempDir dir;
        Poco::AutoPtr<LogCapture> capture;
        StorageStack stack{dir, capturingLogger(capture)};
        ASSERT_TRUE(stack.import(before, ImportMode::Append)->getValue<bool>("ok"));
        const std::vector<std::string> running = runningState(stack);
        // Guards the comparisons below: two empty snapshots would be equal and prove nothing.
        ASSERT_EQ(running.size(), 6u); // node, rule, store, two subscribes, global

        // Dropped only after the starting configuration is stored and recorded, so that the import
        // under test is the one that fails.
        dropTasksTable(stack);
        const auto report = stack.import(changing, mode);
        ASSERT_FALSE(report->getValue<bool>("ok"));
        // The phase shows that the file passed its validation and failed while being written, so
        // there were changes to take back.
        EXPECT_EQ(report->getValue<std::string>("phase"), "store");
        EXPECT_EQ(runningState(stack), running);

        // And what runs is what a restart reads.
        StorageStack reopened{dir, stack.logger};
        EXPECT_EQ(runningState(reopened), running);
    }
}

// Starts from an empty database, so anything found in it afterwards can only come from the failed
// import.
TEST(ConfigImportNotStored, EndsWithTheReasonAndStoresNothingOfIt)
{
    TempDir dir;
    Poco::AutoPtr<LogCapture> capture;
    Poco::Logger& logger = capturingLogger(capture);
    StorageStack stack{dir, logger};
    // The tasks come after the nodes, variables and rules: those were written when it fails.
    dropTasksTable(stack);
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
    // rfind with position 0 finds the text only at the very start, so this checks the prefix and
    // leaves the reason that follows it open.
    EXPECT_EQ(report->getValue<std::string>("error").rfind("the configuration was not stored: ", 0), 0u)
        << report->getValue<std::string>("error");
    EXPECT_TRUE(capture->contains("config import: not stored: ", 3));

    // Read through a separate Database on the same file, so the result does not depend on what the
    // stack holds in memory.
    Database reopened(stack.db->path(), logger);
    ASSERT_TRUE(reopened.open());
    EXPECT_TRUE(reopened.loadNodeRows().empty());
    // A fresh store that only loadDataPoints fills. The variable of the file must be missing from
    // both lists, the stores and the subscribes.
    ValueStore stored;
    reopened.loadDataPoints(stored);
    EXPECT_TRUE(stored.stores().empty());
    EXPECT_TRUE(stored.subscribes().empty());
}

// Covers a cutoff that passes during the storing and one already past when the import begins. Both
// must end with the same phase and error and leave the running and the stored configuration as
// they were.
TEST(ConfigImportNotStored, AnImportStillStoringAtTheStopsCutoffIsRolledBack)
{
    const std::string before =
        kHeader + R"("variables":[{"id":"55555555-5555-4555-8555-555555555555","name":"level","protocol":"udp",)"
        R"("ip":"10.0.0.1:9000","path":"/lvl","value":"7","variable":"var00001"}],)"
        R"("globalVars":[{"index":0,"name":"studio","value":"A"}]})";
    // Builds 40 variables with ids, names, paths and variable names of their own. The number is
    // padded to two digits because the last group of an id needs twelve characters: i = 7 gives an
    // id ending in 07, the name "new 7", the path "/new/7" and the variable var10007.
    std::string entries;
    for (int i = 0; i < 40; ++i)
        entries += std::string(i ? "," : "") + R"({"id":"57575757-5757-4757-8757-5757575757)" +
                   (i < 10 ? "0" : "") + std::to_string(i) + R"(","name":"new )" + std::to_string(i) +
                   R"(","protocol":"udp","ip":"10.0.0.3:9000","path":"/new/)" + std::to_string(i) +
                   R"(","value":"1","variable":"var)" + std::to_string(10000 + i) + R"("})";
    // The global variable changes from A to B as well, so the snapshot would also show a change
    // made outside the list of variables.
    const std::string importing = kHeader + R"("variables":[)" + entries + R"(],)" +
                                  R"("globalVars":[{"index":0,"name":"studio","value":"B"}]})";
    // The stop's cutoff passes while the import stores (its 20th entry is in the running service),
    // or had passed before it began to store.
    struct Case {
        const char* name;
        bool midway;
    };
    for (const Case c : {Case{"passes midway", true}, Case{"passed before", false}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Poco::AutoPtr<LogCapture> capture;
        StorageStack stack{dir, capturingLogger(capture)};
        ASSERT_TRUE(stack.import(before, ImportMode::Append)->getValue<bool>("ok"));
        const std::vector<std::string> running = runningState(stack);
        // Keeps the listener from moving the cutoff again if the same entry is reported more than
        // once, and tells the test below that the cutoff was really set midway.
        bool cut = false;
        stack.store->addListener([&](const DataPoint& dp) {
            // Counting starts at 0, so "new 19" is the 20th of the 40 entries: some are already in
            // the running service and others are still to come.
            if (dp.name == "new 19" && !cut) {
                cut = true;
                ImportCutoff::at(ImportCutoff::Clock::now());
            }
        });
        // Set after the starting configuration is stored, which must not be cut off itself.
        if (!c.midway)
            ImportCutoff::at(ImportCutoff::Clock::now());
        const auto report = stack.import(importing, ImportMode::Append);
        // The cutoff belongs to no stack and would reach into the next case and into other tests.
        // It is cleared before the first ASSERT, because a failing one leaves the test at once.
        ImportCutoff::clear();
        // Without this check, a listener that never saw the entry would leave the case without a
        // cutoff, and the failure below would not say why.
        if (c.midway)
            ASSERT_TRUE(cut) << "the import stored its 20th entry before the cutoff";
        ASSERT_FALSE(report->getValue<bool>("ok"));
        EXPECT_EQ(report->getValue<std::string>("phase"), "store");
        EXPECT_EQ(report->getValue<std::string>("error"),
                  "the configuration was not stored: the service is stopping - the configuration is as before the import");
        EXPECT_EQ(runningState(stack), running);
        // Opened after the cutoff is cleared, on the folder the first stack still uses, to read
        // what the rollback left in the database.
        StorageStack reopened{dir, stack.logger};
        EXPECT_EQ(runningState(reopened), running);
    }
}

} // namespace
