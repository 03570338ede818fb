/*
 * Runs imports of configuration documents against a storage stack in append and replace mode, then
 * checks the JSON report, the stored rows, the live objects, the log and the files in the backup
 * folder. Most tests first load one shared document through fill() and then import a second one,
 * so their expected numbers depend on what the shared document holds. Where nothing may change, a
 * text export from before is compared with one from after, with the export time masked. Tests that
 * must act in the middle of an import call importConfigFrom with a hook, which runs once the first
 * safety copy is written and before anything is stored. A second stack opened on the same
 * directory plays the part of a restart.
 */
#include "ConfigTransferSupport.h"

#include "storage/ConfigSource.h"

#include <Poco/DateTimeFormatter.h>
#include <Poco/JSON/Parser.h>
#include <Poco/LocalDateTime.h>
#include <Poco/Timespan.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

using namespace tvq;
using namespace tvq::test;
namespace fs = std::filesystem;

namespace {

// The ids are fixed so that sections can refer to each other: the rule listens on kNodeA and sends
// to kNodeB, and the task targets kGroup1.
const std::string kNodeA = "11111111-1111-4111-8111-111111111111";
const std::string kNodeB = "22222222-2222-4222-8222-222222222222";
const std::string kRule = "44444444-4444-4444-8444-444444444444";
const std::string kStore = "55555555-5555-4555-8555-555555555555";
const std::string kTask = "77777777-7777-4777-8777-777777777777";
const std::string kGroup1 = "88888888-8888-4888-8888-888888888888";
const std::string kGroup2 = "99999999-9999-4999-8999-999999999999";

// Wraps the given members in a document that carries the format mark and version. The separating
// comma is added only when there are members: header("") ends right after "formatVersion":1, while
// any other text must be a comma-separated member list without a leading or trailing comma.
std::string header(const std::string& members)
{
    return R"({"format":"norvelcom-tolvareen-config","formatVersion":1)" + (members.empty() ? "" : "," + members) +
           "}";
}

// The shared starting configuration: two nodes, one variable, one rule, one task, two groups, one
// global variable and one setting. Tests assert these counts as well as the passwords, the name
// "level" and var00001, so a change here has to be carried over to them.
std::string fullDocument()
{
    // The raw strings break off where an id is inserted, and the quotes around that id belong to
    // the pieces before and after it. A piece that closes a section also carries the comma to the
    // next one.
    return header(
        R"("nodes":[{"id":")" + kNodeA + R"(","type":"osc","name":"Desk","ip":"127.0.0.1","port":8000,"password":"pw"},)"
        R"({"id":")" + kNodeB + R"(","type":"mqtt","name":"Broker","ip":"localhost","port":1883,"password":"mq"}],)"
        R"("variables":[{"id":")" + kStore + R"(","name":"level","protocol":"udp","ip":"10.0.0.1:9000","path":"/lvl",)"
        R"("value":"7","variable":"var00001"}],)"
        R"("rules":[{"id":")" + kRule + R"(","name":"fader","protocol":"node","ip":")" + kNodeA +
        R"(","path":"/ch/1","destination":"node://)" + kNodeB + R"(/x","mode":"1:1","active":true}],)"
        R"("scheduledTasks":[{"id":")" + kTask + R"(","name":"morning","cron":"0 6 * * 1-5","targetId":")" +
        kGroup1 + R"("}],)"
        R"("routingGroups":[{"id":")" + kGroup1 + R"(","name":"A","isDefault":true,"subs":[)"
        R"({"kind":"dante","rxDevice":"RX","rxChannel":"1","txDevice":"TX","txChannel":"1"},)"
        R"({"kind":"dante","rxDevice":"RX","rxChannel":"2","txDevice":"TX","txChannel":"2"}]},)"
        R"({"id":")" + kGroup2 + R"(","name":"B","isDefault":true}],)"
        R"("globalVars":[{"index":3,"name":"three","value":"3"}],)"
        R"("settings":{"discovery.sap":"1"})");
}

// Reads one number out of a section of the report. A missing section or key throws and fails the
// test, so it cannot pass for a count of 0.
int counter(const Poco::JSON::Object::Ptr& report, const std::string& section, const std::string& key)
{
    return report->getObject(section)->getValue<int>(key);
}

class ConfigImportTest : public ::testing::Test {
protected:
    // Lists the safety copies on disk. A folder that does not exist gives the same empty list as
    // an empty folder, so tests can ask for "no copy left" without caring whether the folder was
    // ever created.
    std::vector<std::string> backups() const
    {
        std::vector<std::string> names;
        const fs::path folder = fs::path(dir.str()) / "backup";
        // Iterating a folder that is missing would throw.
        if (fs::exists(folder))
            for (const auto& e : fs::directory_iterator(folder))
                names.push_back(e.path().filename().string());
        // Directory iteration has no defined order; sorting lets a test compare the whole list
        // with an expected one.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Brings the stack to the state of fullDocument(). The ASSERT macros return from this helper
    // only, so the calling test runs on after a failure here.
    void fill()
    {
        auto report = stack.import(fullDocument(), ImportMode::Append);
        ASSERT_TRUE(report->getValue<bool>("ok"));
        ASSERT_FALSE(report->has("backup")); // nothing to keep before the first import
    }

    // The order of these members matters: capture is handed to the call that initialises logger,
    // and the stack is built from dir and logger. Destruction runs the other way round, so the
    // stack is gone before its directory.
    TempDir dir;
    Poco::AutoPtr<LogCapture> capture;
    Poco::Logger& logger = capturingLogger(capture);
    StorageStack stack{dir, logger};
};

TEST_F(ConfigImportTest, FirstImportAddsEverythingInReportOrder)
{
    auto report = stack.import(fullDocument(), ImportMode::Append);
    std::vector<std::string> keys;
    // The names come in the order the report gives them. A report sorted by name would start with
    // "globalVars", so the comparison below also fixes that insertion order is kept.
    for (const auto& k : report->getNames())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"ok", "mode", "nodes", "variables", "rules", "scheduledTasks",
                                              "routingGroups", "globalVars", "settings", "skipped", "warnings"}));
    EXPECT_EQ(report->getValue<std::string>("mode"), "append");
    EXPECT_EQ(counter(report, "nodes", "added"), 2);
    EXPECT_EQ(counter(report, "variables", "added"), 1);
    EXPECT_EQ(counter(report, "rules", "added"), 1);
    EXPECT_EQ(counter(report, "scheduledTasks", "added"), 1);
    EXPECT_EQ(counter(report, "routingGroups", "added"), 2);
    // Global variables and settings have no added or updated counters; what was written is counted
    // under "set".
    EXPECT_EQ(counter(report, "globalVars", "set"), 1);
    EXPECT_EQ(counter(report, "settings", "set"), 1);
    EXPECT_EQ(report->getArray("warnings")->getElement<std::string>(0),
              "the settings (discovery, syslog) take effect at the next service start");
    // Both groups asked for the default mark: the last one saved keeps it.
    RoutingGroup g;
    ASSERT_TRUE(stack.db->loadRoutingGroup(kGroup2, g));
    EXPECT_TRUE(g.isDefault);
    ASSERT_TRUE(stack.db->loadRoutingGroup(kGroup1, g));
    EXPECT_FALSE(g.isDefault);
    EXPECT_TRUE(capture->contains("config import (append): 2 nodes, 1 rules, 1 variables in the file; 0 skipped", 6));
}

// Feeds the stack its own export. The safety copy is written before the import knows whether
// anything differs, so this checks the clean-up as well: no path in the report, no file in the
// folder and a log line that says so.
TEST_F(ConfigImportTest, UnchangedAppendChangesNothingAndDropsItsSafetyCopy)
{
    fill();
    // Group marks as stored after the first pass, so the second pass sees equal groups.
    const std::string exported = stack.exportText(true);
    auto report = stack.import(exported, ImportMode::Append);
    ASSERT_TRUE(report->getValue<bool>("ok"));
    EXPECT_FALSE(report->has("backup"));
    for (const char* s : {"nodes", "variables", "rules", "scheduledTasks", "routingGroups"}) {
        // One sum stands for three counters that must all be 0; the check below it makes sure the
        // entries were compared at all and not just passed over.
        EXPECT_EQ(counter(report, s, "added") + counter(report, s, "updated") + counter(report, s, "skipped"), 0) << s;
        EXPECT_GT(counter(report, s, "unchanged"), 0) << s;
    }
    EXPECT_EQ(counter(report, "globalVars", "set"), 0);
    EXPECT_EQ(counter(report, "settings", "set"), 0);
    EXPECT_TRUE(backups().empty());
    EXPECT_TRUE(capture->contains("config import: nothing changed, safety copy removed again", 6));
    // Each export carries the time it was made, so two exports of equal configurations match only
    // with that time masked.
    EXPECT_EQ(maskExportTime(stack.exportText(true)), maskExportTime(exported));
}

TEST_F(ConfigImportTest, ReplaceWithAnEmptyDocumentIsRefusedAndWritesNothing)
{
    fill();
    const std::string before = maskExportTime(stack.exportText(true));
    // The document is well formed but holds no item: an empty node list and empty settings. A
    // single setting is enough to get past this check, as the replace test further down shows.
    auto report = stack.import(header(R"("nodes":[],"settings":{})"), ImportMode::Replace);
    EXPECT_FALSE(report->getValue<bool>("ok"));
    EXPECT_EQ(report->getValue<std::string>("phase"), "validate");
    EXPECT_EQ(report->getValue<std::string>("error"),
              "the file contains no configuration items - refusing to replace the whole configuration with nothing");
    // Validation comes before the backup phase, so a refusal there has not written any copy.
    EXPECT_TRUE(backups().empty());
    EXPECT_EQ(maskExportTime(stack.exportText(true)), before);
}

// Five valid nodes followed by a bad one show that the whole document is checked before the first
// write. Applying entries as they are read would have removed the old nodes before the bad port
// was met.
TEST_F(ConfigImportTest, AnInvalidEntryAnywhereLosesNothing)
{
    fill();
    const std::string before = maskExportTime(stack.exportText(true));
    std::string nodes;
    // Each generated entry ends with a comma, so the bad entry can follow directly. It is the
    // sixth in the list and is therefore reported as nodes[5].
    for (int i = 0; i < 5; ++i)
        nodes += R"({"id":")" + newId() + R"(","type":"osc","port":1},)";
    auto report = stack.import(header(R"("nodes":[)" + nodes + R"({"id":")" + newId() + R"(","type":"osc","port":-5}])"),
                               ImportMode::Replace);
    EXPECT_FALSE(report->getValue<bool>("ok"));
    EXPECT_EQ(report->getValue<std::string>("phase"), "validate");
    EXPECT_EQ(report->getValue<std::string>("error"), R"(nodes[5]: "port" must be between 0 and 65535)");
    EXPECT_EQ(report->getArray("errors")->size(), 1u);
    EXPECT_FALSE(report->has("moreErrors"));
    EXPECT_TRUE(backups().empty());
    EXPECT_EQ(maskExportTime(stack.exportText(true)), before);
    // The export covers the configuration as text; this looks at the live nodes, which must still
    // be the two from fill().
    EXPECT_EQ(stack.nodes->nodeIds().size(), 2u);
}

// Thirty empty entries produce more messages than a report lists: the first 25 are kept in
// "errors", "moreErrors" tells that there were others, and "error" repeats the first one.
TEST_F(ConfigImportTest, FailureReportsCarryTheFirstMessagesAndTheOverflowFlag)
{
    std::string entries;
    // Only entries after the first are preceded by a comma, which keeps the list valid JSON.
    for (int i = 0; i < 30; ++i)
        entries += std::string(i ? "," : "") + "{}";
    auto report = stack.import(header(R"("globalVars":[)" + entries + "]"), ImportMode::Append);
    EXPECT_FALSE(report->getValue<bool>("ok"));
    EXPECT_EQ(report->getArray("errors")->size(), 25u);
    EXPECT_TRUE(report->getValue<bool>("moreErrors"));
    EXPECT_EQ(report->getValue<std::string>("error"), R"(globalVars[0]: "index" is required)");

    // A null document is answered with an ordinary failure report of the validate phase, not with
    // an exception.
    auto none = stack.transfer().importConfig(nullptr, ImportMode::Append);
    EXPECT_EQ(none->getValue<std::string>("error"), "no configuration document");
    EXPECT_EQ(none->getValue<std::string>("phase"), "validate");
}

// A script wrote the live value an import brings: the import still stores it as the value a
// person set, and a restart reads it back; an import equal to what a person set and to the live
// value changes nothing.
TEST_F(ConfigImportTest, AVariableIsStoredWhenOnlyAScriptsLiveValueMatchedTheImport)
{
    fill();
    // From here the live value is "9" while the value a person set is still the "3" from fill().
    // Comparing the import with the live value alone would find no difference and store nothing.
    stack.vars->setLiveValue(3, "9");
    const std::string nine = header(R"("globalVars":[{"index":3,"name":"three","value":"9"}])");
    auto report = stack.import(nine, ImportMode::Append);
    ASSERT_TRUE(report->getValue<bool>("ok"));
    EXPECT_EQ(counter(report, "globalVars", "set"), 1);
    EXPECT_EQ(stack.vars->getEditedValue(3), "9");
    // Now the edited and the live value are both "9", so the same document has nothing left to
    // set.
    EXPECT_EQ(counter(stack.import(nine, ImportMode::Append), "globalVars", "set"), 0);
    // The new stack has no memory of the first one, so the value it shows must have come from
    // storage.
    StorageStack restarted(dir, logger);
    EXPECT_EQ(restarted.vars->getValue(3), "9");
}

TEST_F(ConfigImportTest, RestartRestoresTheImportedConfigurationExactly)
{
    fill();
    const std::string before = maskExportTime(stack.exportText(true));
    StorageStack restarted(dir, logger);
    EXPECT_EQ(maskExportTime(restarted.exportText(true)), before);
    EXPECT_EQ(restarted.nodes->nodeIds().size(), 2u);
    // The export compares stored passwords too, since it is made with secrets; this checks that
    // the node object created at the restart was given its password as well.
    auto node = std::dynamic_pointer_cast<FakeNode>(restarted.nodes->getNode(kNodeA));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->secret(), "pw");
}

TEST_F(ConfigImportTest, ReplaceRemovesTheCurrentConfigurationAndKeepsItsCopy)
{
    fill();
    // One setting that is already stored keeps the document from being refused as empty, while
    // every other section is left out and so has to be cleared.
    auto report = stack.import(header(R"("settings":{"discovery.sap":"1"})"), ImportMode::Replace);
    ASSERT_TRUE(report->getValue<bool>("ok"));
    ASSERT_TRUE(report->has("backup"));
    EXPECT_TRUE(fs::exists(report->getValue<std::string>("backup")));
    // Unlike the section counters, "removed" holds one plain number for each section.
    auto removed = report->getObject("removed");
    EXPECT_EQ(removed->getValue<int>("nodes"), 2);
    EXPECT_EQ(removed->getValue<int>("rules"), 1);
    EXPECT_EQ(removed->getValue<int>("variables"), 1);
    EXPECT_EQ(removed->getValue<int>("scheduledTasks"), 1);
    EXPECT_EQ(removed->getValue<int>("routingGroups"), 2);
    EXPECT_EQ(removed->getValue<int>("globalVars"), 1);
    // Nodes are checked twice, as live objects and as database rows, because clearing only one of
    // them would bring the nodes back or leave them running until a restart.
    EXPECT_TRUE(stack.nodes->nodeIds().empty());
    EXPECT_TRUE(stack.db->loadNodeRows().empty());
    EXPECT_TRUE(stack.store->rules().empty());
    EXPECT_TRUE(stack.store->subscribes().empty());
    EXPECT_TRUE(stack.db->loadRoutingGroups().empty());
    // The slot of a removed global variable can still be asked for; it answers with an empty name.
    EXPECT_EQ(stack.vars->getName(3), "");

    // The safety copy restores the earlier configuration.
    std::ifstream in(report->getValue<std::string>("backup"));
    std::stringstream copy;
    copy << in.rdbuf();
    auto restore = stack.import(copy.str(), ImportMode::Replace);
    ASSERT_TRUE(restore->getValue<bool>("ok"));
    EXPECT_EQ(counter(restore, "nodes", "added"), 2);
    // The nodes were gone when the copy was read, so there was no stored password to fall back on:
    // "pw" can only have come from the copy, which therefore holds the secrets.
    EXPECT_EQ(stack.db->loadNodeRows().at(0).password, "pw");
    EXPECT_EQ(stack.vars->getName(3), "three");
}

TEST_F(ConfigImportTest, DocumentsWithoutSecretsKeepStoredPasswords)
{
    fill();
    const std::string withoutSecrets = stack.exportText(false);
    // The member has to be missing altogether. An empty password in the document would mean
    // something else, as the last step of this test shows.
    ASSERT_EQ(withoutSecrets.find("\"password\""), std::string::npos);

    auto append = stack.import(withoutSecrets, ImportMode::Append);
    // A password that the document does not mention is no difference, so both nodes count as
    // unchanged.
    EXPECT_EQ(counter(append, "nodes", "unchanged"), 2);
    auto replace = stack.import(withoutSecrets, ImportMode::Replace);
    ASSERT_TRUE(replace->getValue<bool>("ok"));
    // A replace counts nodes as added even when their ids existed before, so the stored passwords
    // have to be carried over from the configuration being replaced.
    EXPECT_EQ(counter(replace, "nodes", "added"), 2);
    auto rows = stack.db->loadNodeRows();
    ASSERT_EQ(rows.size(), 2u);
    // Rows are read by position: kNodeA's row is expected first and kNodeB's second.
    EXPECT_EQ(rows[0].password, "pw");
    EXPECT_EQ(rows[1].password, "mq");
    auto node = std::dynamic_pointer_cast<FakeNode>(stack.nodes->getNode(kNodeB));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->secret(), "mq");

    // An explicit empty password does clear it.
    auto cleared = stack.import(header(R"("nodes":[{"id":")" + kNodeA +
                                       R"(","type":"osc","name":"Desk","ip":"127.0.0.1","port":8000,"password":""}])"),
                                ImportMode::Append);
    // Only the password differs from what is stored, which is enough to count as an update.
    EXPECT_EQ(counter(cleared, "nodes", "updated"), 1);
    EXPECT_EQ(stack.db->loadNodeRows().at(0).password, "");
}

// These entries pass the document check but clash with the current configuration or the known node
// types. They are left out one by one with a reason, and the import still ends with "ok", whereas
// a validation error refuses the whole document.
TEST_F(ConfigImportTest, EntriesThatCannotBeAppliedAreSkippedWithTheirReason)
{
    fill();
    const std::string other = newId();
    // In order: kNodeA's id with another type, a type that does not exist, options on a type that
    // takes none, and a data point claiming var00001, which "level" already holds.
    auto report = stack.import(
        header(R"("nodes":[{"id":")" + kNodeA + R"(","type":"mqtt"},{"id":")" + other +
               R"(","type":"ember-x","name":"E"},{"id":")" + newId() + R"(","type":"osc","options":{"a":1}}],)"
               R"("variables":[{"id":")" + newId() +
               R"(","protocol":"udp","ip":"h","path":"/other","variable":"var00001"}])"),
        ImportMode::Append);
    ASSERT_TRUE(report->getValue<bool>("ok"));
    EXPECT_EQ(counter(report, "nodes", "skipped"), 3);
    EXPECT_EQ(counter(report, "variables", "skipped"), 1);
    auto skipped = report->getArray("skipped");
    // Skipped entries are listed in the order of the sections and, within a section, of the
    // document, so the indexes below match the entries above.
    ASSERT_EQ(skipped->size(), 4u);
    EXPECT_EQ(skipped->getObject(0)->getValue<std::string>("reason"),
              "the id belongs to an existing node of another type (osc)");
    EXPECT_EQ(skipped->getObject(1)->getValue<std::string>("reason"), "unknown node type 'ember-x'");
    EXPECT_EQ(skipped->getObject(2)->getValue<std::string>("reason"), "node type 'osc' takes no options");
    auto var = skipped->getObject(3);
    EXPECT_EQ(var->getValue<std::string>("section"), "variables");
    // The entry has no name of its own, so the report names it by its variable.
    EXPECT_EQ(var->getValue<std::string>("name"), "var00001");
    EXPECT_EQ(var->getValue<std::string>("reason"), "variable name var00001 belongs to another entry (level)");
    EXPECT_TRUE(capture->contains("config import: skipped nodes E: unknown node type 'ember-x'", 4));
    EXPECT_EQ(stack.nodes->getNode(kNodeA)->type(), "osc");
    // Nothing changed, so the safety copy went away again.
    EXPECT_FALSE(report->has("backup"));
}

// Sends group A with its two subscriptions swapped, channel 2 before channel 1. The default mark
// is left out and A lost it to B in fill(), so the order is all that differs, and it must not
// count as a change.
TEST_F(ConfigImportTest, GroupsCompareSubsAsMultisets)
{
    fill();
    auto report = stack.import(
        header(R"("routingGroups":[{"id":")" + kGroup1 + R"(","name":"A","subs":[)"
               R"({"kind":"dante","rxDevice":"RX","rxChannel":"2","txDevice":"TX","txChannel":"2"},)"
               R"({"kind":"dante","rxDevice":"RX","rxChannel":"1","txDevice":"TX","txChannel":"1"}]}])"),
        ImportMode::Append);
    EXPECT_EQ(counter(report, "routingGroups", "unchanged"), 1);
}

TEST_F(ConfigImportTest, TooManySafetyCopiesInOneSecondFailTheImport)
{
    fill();
    const fs::path folder = fs::path(dir.str()) / "backup";
    // Opening an output file does not create its folder, and fill() left no copy that would have
    // done so.
    fs::create_directories(folder);
    // Fill the numbering of this second and the next ones, whatever second the import sees.
    const auto now = Poco::Timestamp();
    // Five seconds are covered because the clock may move on between this loop and the import.
    for (int offset = 0; offset < 5; ++offset) {
        // Offsets are in microseconds: offset 2 adds 2,000,000, which is two seconds. The time is
        // local because the names of the safety copies are built from local time.
        Poco::LocalDateTime t(Poco::Timestamp(now.epochMicroseconds() + offset * 1000000LL));
        // The unnamed stream creates an empty file and closes it at the end of the statement. A
        // copy numbered 99 uses up the numbers of its second.
        std::ofstream(folder / ("config-before-import-" + Poco::DateTimeFormatter::format(t, "%Y%m%d-%H%M%S") +
                                "-99.json"));
    }
    const std::string before = maskExportTime(stack.exportText(true));
    auto report = stack.import(header(R"("globalVars":[{"index":1,"value":"x"}])"), ImportMode::Append);
    EXPECT_FALSE(report->getValue<bool>("ok"));
    // The document itself was valid; the import stops in the next phase because it does not write
    // without a safety copy.
    EXPECT_EQ(report->getValue<std::string>("phase"), "backup");
    EXPECT_EQ(report->getValue<std::string>("error"),
              "the safety copy of the current configuration could not be written (too many safety copies within one "
              "second) - nothing was changed");
    EXPECT_EQ(maskExportTime(stack.exportText(true)), before);
}

// Changes answered after the safety copy began and before the import holds writes (made here by
// the hook the import calls between the two) are in the copy that the report names, which
// replaces the one that lacked them; without such changes the copy is written once.
TEST_F(ConfigImportTest, TheSafetyCopyHoldsChangesAnsweredBeforeTheImportHoldsWrites)
{
    // One run of the test: a label for the trace, the change made from the hook, and the names
    // that the final copy must contain. An empty list also means that no second copy is expected.
    struct Case {
        const char* what;
        std::function<void(StorageStack&)> change;
        std::vector<std::string> inCopy;
    } cases[] = {
        {"nothing", [](StorageStack&) {}, {}},
        {"a node, a data point, a task and a variable",
         [](StorageStack& stack) {
             // An ASSERT in this lambda leaves only the lambda; the import then goes on, and the
             // missing names show up in the checks of the copy.
             ASSERT_TRUE(stack.db->saveNode("33333333-3333-4333-8333-333333333333", "osc", "late desk", "127.0.0.1",
                                            9000, "", ""));
             StoreResult stored;
             stack.store->upsert(ValueStore::Kind::Store, "late point", "udp", "10.0.0.9:9000", "/late", "5", "",
                                 &stored);
             ASSERT_TRUE(stored);
             ScheduledTask task;
             task.id = "66666666-6666-4666-8666-666666666666";
             task.name = "late task";
             task.cron = "0 7 * * *";
             task.targetId = kGroup1;
             ASSERT_TRUE(stack.db->saveScheduledTask(task));
             ASSERT_TRUE(stack.db->saveGlobalVar(9, "late var", "v"));
             stack.vars->setName(9, "late var");
             stack.vars->setValue(9, "v");
         },
         {"late desk", "late point", "late task", "late var"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own directory and stack, so the changes and copies of one case cannot
        // reach the counts of the next.
        TempDir caseDir;
        StorageStack caseStack{caseDir, logger};
        ASSERT_TRUE(caseStack.import(fullDocument(), ImportMode::Append)->getValue<bool>("ok"));
        // The logger is shared by all cases. Clearing it here leaves only the lines of the import
        // under test, which the count of written copies relies on.
        capture->clear();
        Poco::JSON::Parser parser;
        auto document = parser.parse(header(R"("globalVars":[{"index":1,"value":"x"}])"))
                            .extract<Poco::JSON::Object::Ptr>();
        auto report = caseStack.transfer().importConfigFrom(
            std::make_unique<PocoConfigSource>(document), ImportMode::Append, nullptr, [&] {
                c.change(caseStack);
                // Returning a hold, even a default-constructed one, lets the import go on; an
                // empty optional would refuse it.
                return ConfigTransfer::StoreHold();
            });
        ASSERT_TRUE(report->getValue<bool>("ok"));
        const std::string path = report->getValue<std::string>("backup");
        std::ifstream in(path);
        const std::string copy((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Makes sure the file is a real copy before names are looked up in it; in the case without
        // changes this is the only check of its content.
        EXPECT_NE(copy.find("Desk"), std::string::npos) << "not a copy of the configuration";
        for (const std::string& name : c.inCopy)
            EXPECT_NE(copy.find("\"" + name + "\""), std::string::npos) << name << " missing from the copy";
        // A second copy must take the place of the first, so one file remains however many were
        // written.
        EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(caseDir.str()) / "backup"), fs::directory_iterator()),
                  1)
            << "the copy that lacked the changes was kept";
        int written = 0;
        // rfind with position 0 can match only at the start of the line, so this counts lines that
        // begin with the text; each match adds 1.
        for (const auto& line : capture->lines())
            written += line.text.rfind("config import: safety copy written to ", 0) == 0;
        // Without changes the first copy stands. With changes there are two: the one that lacked
        // them and its replacement.
        EXPECT_EQ(written, c.inCopy.empty() ? 1 : 2);
    }
}

TEST_F(ConfigImportTest, AnImportRefusedAtItsSecondSafetyCopyLeavesNoCopyOfItsOwn)
{
    fill();
    const fs::path folder = fs::path(dir.str()) / "backup";
    // Filled by the hook while the import runs and compared with the folder afterwards.
    std::vector<std::string> planted;
    Poco::JSON::Parser parser;
    auto document =
        parser.parse(header(R"("globalVars":[{"index":1,"value":"x"}])")).extract<Poco::JSON::Object::Ptr>();
    auto report = stack.transfer().importConfigFrom(
        std::make_unique<PocoConfigSource>(document), ImportMode::Append, nullptr, [&] {
            // A change answered after the first copy asks for a second, and every number of the
            // seconds it may be taken in is used already.
            EXPECT_TRUE(stack.db->saveNode("33333333-3333-4333-8333-333333333333", "osc", "late desk", "127.0.0.1",
                                           9000, "", ""));
            const Poco::LocalDateTime now;
            // Thirty seconds from now are blocked. The folder is sure to exist, because the import
            // wrote its first copy there before calling the hook.
            for (int second = 0; second < 30; ++second) {
                const Poco::LocalDateTime then = now + Poco::Timespan(second, 0);
                planted.push_back("config-before-import-" + Poco::DateTimeFormatter::format(then, "%Y%m%d-%H%M%S") +
                                  "-99.json");
                std::ofstream(folder / planted.back()) << "{}";
            }
            return ConfigTransfer::StoreHold();
        });
    EXPECT_FALSE(report->getValue<bool>("ok"));
    EXPECT_EQ(report->getValue<std::string>("phase"), "backup");
    EXPECT_NE(report->getValue<std::string>("error").find("too many safety copies within one second"),
              std::string::npos);
    // backups() returns sorted names, so the expected list has to be sorted too.
    std::sort(planted.begin(), planted.end());
    // Equality checks both directions: the import's own first copy is gone, and the planted files,
    // which are not its own, are all still there.
    EXPECT_EQ(backups(), planted) << "the import's first copy was left behind";
    EXPECT_EQ(stack.vars->getValue(1), "") << "a refused import changed something";
}

// An import refused its holds (the service stops once its document is checked and its safety copy
// written) stores nothing, says why as a busy store, and leaves no copy of its own behind.
TEST_F(ConfigImportTest, AnImportRefusedItsHoldsStoresNothingAndKeepsNoCopy)
{
    fill();
    const std::string before = maskExportTime(stack.exportText(true));
    Poco::JSON::Parser parser;
    auto document = parser.parse(header(R"("globalVars":[{"index":1,"value":"x"}])")).extract<Poco::JSON::Object::Ptr>();
    // Receives the outcome of the store step beside the report, through the pointer passed to the
    // import.
    StoreResult stored;
    // Proves that the import got as far as asking for its holds; without it, a refusal at an
    // earlier step could look similar.
    bool asked = false;
    // Replace mode makes the comparison at the end strict: applied even in part, this document
    // would have cleared the nodes, rules and groups of fill(). The hook spells out its return
    // type because nullopt alone does not tell the optional's type.
    auto report = stack.transfer().importConfigFrom(std::make_unique<PocoConfigSource>(document), ImportMode::Replace,
                                                    &stored, [&]() -> std::optional<ConfigTransfer::StoreHold> {
                                                        asked = true;
                                                        return std::nullopt;
                                                    });
    EXPECT_TRUE(asked) << "asked once the copy was written";
    EXPECT_FALSE(report->getValue<bool>("ok"));
    // This phase comes after "validate" and "backup", so a safety copy did exist and had to be
    // removed again.
    EXPECT_EQ(report->getValue<std::string>("phase"), "store");
    EXPECT_EQ(report->getValue<std::string>("error"),
              "the configuration was not stored: the service is stopping - the configuration is as before the import");
    EXPECT_EQ(stored.outcome, StoreResult::Outcome::Busy);
    EXPECT_TRUE(backups().empty());
    EXPECT_EQ(maskExportTime(stack.exportText(true)), before);
}

TEST(ImportModeTest, ModeTextsIgnoreCaseButNotBlanks)
{
    // The mode is an output that each successful call overwrites. It goes from Append to Replace
    // and back, so both successes are seen to write it.
    ImportMode mode = ImportMode::Append;
    EXPECT_TRUE(parseImportMode("Replace", mode));
    EXPECT_EQ(mode, ImportMode::Replace);
    EXPECT_TRUE(parseImportMode("APPEND", mode));
    EXPECT_EQ(mode, ImportMode::Append);
    EXPECT_FALSE(parseImportMode("replace ", mode));
    EXPECT_FALSE(parseImportMode("", mode));
    // The refused texts left the mode alone: had "replace " been accepted, this would be Replace.
    EXPECT_EQ(mode, ImportMode::Append);
}

} // namespace
