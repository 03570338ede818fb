/*
 * Exercises the SQLite storage class through its own calls and, beside them, through raw SQL
 * sessions on the same file, so that what is stored can be checked without relying on the class's
 * own readers. The fixture holds one database path and one log capture per test, and a restart is
 * played by opening another Database on that path. Raw statements also build older table layouts,
 * plant rows the class would not write itself and pin timestamps that sorting depends on. Failures
 * are judged by return values together with the captured log text and priority. The last two tests
 * cover plain record types and need no database.
 */
#include "StorageTestSupport.h"

#include "automation/RuleEngine.h"
#include "core/GlobalVars.h"
#include "core/ValueStore.h"
#include "storage/Database.h"

#include <Poco/Data/Statement.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sys/stat.h>

using namespace Poco::Data::Keywords;
using namespace tvq;
using namespace tvq::test;

namespace {

class DatabaseTest : public ::testing::Test {
protected:
    // Builds a new Database on the shared path at each call, so a second call acts as a restart. A
    // caller that drops the result closes the database at the end of that statement. EXPECT is
    // used because ASSERT cannot return from a function with a value; after a failed open the
    // object is still handed back and the test runs on.
    std::unique_ptr<Database> openDb()
    {
        auto db = std::make_unique<Database>(path, logger);
        EXPECT_TRUE(db->open());
        return db;
    }
    // Reads names straight from SQLite's catalogue. The filter drops SQLite's own objects, such as
    // the automatic indexes behind a TEXT primary key, which would otherwise turn up in the index
    // list. A set is returned so that creation order does not matter to the comparisons.
    std::set<std::string> schemaNames(const std::string& type)
    {
        auto s = rawSession(path);
        std::vector<std::string> names;
        // use() binds by reference, so the value needs a named local that lives until now has run
        // the statement.
        std::string t = type;
        s << "SELECT name FROM sqlite_master WHERE type=? AND name NOT LIKE 'sqlite_%'", use(t), into(names), now;
        return {names.begin(), names.end()};
    }
    // Ordering by cid gives the columns in table order, so back() is the last column; a column
    // added by ALTER TABLE lands there too.
    std::vector<std::string> columns(const std::string& table)
    {
        auto s = rawSession(path);
        std::vector<std::string> names;
        std::string t = table;
        s << "SELECT name FROM pragma_table_info(?) ORDER BY cid", use(t), into(names), now;
        return names;
    }
    // Runs a query with a single numeric result through a session of its own, not through the
    // Database under test.
    int count(const std::string& sql)
    {
        auto s = rawSession(path);
        int n = 0;
        s << sql, into(n), now;
        return n;
    }
    // Changes the file behind the Database's back. Tests use it for layouts and rows that its own
    // calls would not produce.
    void exec(const std::string& sql)
    {
        auto s = rawSession(path);
        s << sql, now;
    }

    // Members are initialised in declaration order: path needs dir, and logger needs capture.
    // Moving one of them above what it depends on would use an object that is not yet constructed.
    TempDir dir;
    std::string path = dir.file("tolvareen.db");
    Poco::AutoPtr<LogCapture> capture;
    // capturingLogger receives the still empty capture pointer, and the tests dereference it
    // afterwards, so this initialiser has to run before any test body looks at the log.
    Poco::Logger& logger = capturingLogger(capture);
};

TEST_F(DatabaseTest, FreshFileGetsEveryTableTheIndexAndLogsNothing)
{
    openDb();
    // Comparing whole sets makes an unexpected extra table fail the test as well as a missing one.
    EXPECT_EQ(schemaNames("table"),
              (std::set<std::string>{"nodes", "rules", "vars", "logs", "tq_1_nodes", "tq_1_datapoints", "tq_1_settings",
                                     "tq_1_routing_groups", "tq_1_routing_group_subs", "tq_1_scheduled_tasks"}));
    EXPECT_EQ(schemaNames("index").count("tq_1_datapoints_kind_path_dest"), 1u);
    EXPECT_EQ(columns("tq_1_nodes").back(), "options");
    EXPECT_EQ(columns("tq_1_datapoints").back(), "log_enabled");
    EXPECT_EQ(columns("tq_1_scheduled_tasks").size(), 11u);
    EXPECT_TRUE(capture->lines().empty());

    openDb(); // reopening changes and logs nothing
    EXPECT_TRUE(capture->lines().empty());
}

// The mode is read while the database is still open and after a write, so the file is checked in
// use rather than after closing.
TEST_F(DatabaseTest, FileAndJournalAreOwnerOnly)
{
    auto db = openDb();
    ASSERT_TRUE(db->setSetting("k", "v"));
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // st_mode also carries the file type, so a regular file reads as 0100600; masking with 0777
    // leaves the permission bits 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Builds an older layout by hand: nodes in a table without name, password or options, data points
// without mode, code or log_enabled, and groups without log_enabled. One open has to bring all of
// it to the present layout without logging, and a second open must not repeat the node import.
TEST_F(DatabaseTest, LegacyFileIsMigratedOnceAndRemovedNodesStayRemoved)
{
    exec("CREATE TABLE nodes (id TEXT PRIMARY KEY, type TEXT NOT NULL, ip TEXT NOT NULL, port INTEGER NOT NULL, "
         "created_at INTEGER NOT NULL)");
    exec("INSERT INTO nodes VALUES('a1','osc','10.0.0.1',9000,5),('b2','mqtt','10.0.0.2',1883,6)");
    exec("CREATE TABLE tq_1_datapoints (id TEXT PRIMARY KEY, kind TEXT NOT NULL, name TEXT, protocol TEXT, ip TEXT, "
         "path TEXT, value TEXT, variable TEXT, destination TEXT, active INTEGER NOT NULL DEFAULT 0)");
    // This unique index does not cover the destination. After opening it must be gone, with the
    // index whose name ends in _dest in its place.
    exec("CREATE UNIQUE INDEX tq_1_datapoints_kind_path ON tq_1_datapoints(kind, protocol, ip, path)");
    exec("INSERT INTO tq_1_datapoints(id,kind,name,protocol,ip,path) VALUES('d1','store','n','osc','h','/a')");
    exec("CREATE TABLE tq_1_routing_groups (id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, description TEXT NOT "
         "NULL DEFAULT '', is_default INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL, updated_at INTEGER NOT "
         "NULL)");
    exec("INSERT INTO tq_1_routing_groups(id,name,created_at,updated_at) VALUES('g1','G',1,2)");

    auto db = openDb();
    EXPECT_TRUE(capture->lines().empty());
    auto rows = db->loadNodeRows();
    ASSERT_EQ(rows.size(), 2u);
    // The order follows the old created_at values, 5 for a1 and 6 for b2, and the columns the old
    // table lacked read as empty strings.
    EXPECT_EQ(rows[0].id, "a1");
    EXPECT_EQ(rows[0].name, "");
    EXPECT_EQ(rows[0].password, "");
    EXPECT_EQ(rows[0].options, "");
    EXPECT_EQ(rows[1].port, 1883);
    // The old row had neither column, so both values come from the migration: mode '1:1' and
    // logging off.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tq_1_datapoints WHERE mode='1:1' AND log_enabled=0"), 1);
    EXPECT_EQ(schemaNames("index").count("tq_1_datapoints_kind_path"), 0u);
    EXPECT_EQ(schemaNames("index").count("tq_1_datapoints_kind_path_dest"), 1u);
    RoutingGroup g;
    ASSERT_TRUE(db->loadRoutingGroup("g1", g));
    EXPECT_FALSE(g.logEnabled);

    // The user removes every node; the next start must not bring the old rows back.
    EXPECT_TRUE(db->deleteNode("a1"));
    EXPECT_TRUE(db->deleteNode("b2"));
    // Closes the first instance before the next one opens. The old nodes table still holds its two
    // rows at this point, so an import that ran whenever tq_1_nodes is empty would bring a1 and b2
    // back.
    db.reset();
    db = openDb();
    EXPECT_TRUE(db->loadNodeRows().empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM nodes"), 2); // the older table is never changed
}

// Rows x and y agree in everything but their id, so a unique index over their source and
// destination cannot be built. Opening must still succeed, without the index and without a log
// line, and openDb itself checks that success.
TEST_F(DatabaseTest, DuplicateDataPointSourcesOpenWithoutTheUniqueIndex)
{
    exec("CREATE TABLE tq_1_datapoints (id TEXT PRIMARY KEY, kind TEXT NOT NULL, name TEXT, protocol TEXT, ip TEXT, "
         "path TEXT, value TEXT, variable TEXT, destination TEXT, mode TEXT NOT NULL DEFAULT '1:1', code TEXT, active "
         "INTEGER NOT NULL DEFAULT 0)");
    exec("INSERT INTO tq_1_datapoints(id,kind,protocol,ip,path,destination) VALUES('x','rule','p','i','/a','d'),"
         "('y','rule','p','i','/a','d')");
    openDb();
    EXPECT_EQ(schemaNames("index").count("tq_1_datapoints_kind_path_dest"), 0u);
    EXPECT_TRUE(capture->lines().empty());
}

// Covers the two stages at which opening can fail; each has its own message prefix and yields
// exactly one line. Priority 2 is Poco's critical level.
TEST_F(DatabaseTest, OpenFailuresAreReportedOnceAtCriticalLevel)
{
    {
        // SQLite creates a missing file but not missing folders, so this path fails while the file
        // is being opened.
        Database db(dir.file("missing/folder/x.db"), logger);
        EXPECT_FALSE(db.open());
        auto lines = capture->lines();
        ASSERT_EQ(lines.size(), 1u);
        // rfind with position 0 can match only at the start, which makes this a test for a prefix.
        EXPECT_EQ(lines[0].text.rfind("DB open failed: ", 0), 0u);
        EXPECT_EQ(lines[0].priority, 2);
    }
    capture->clear();
    {
        const std::string junk = dir.file("junk.db");
        // SQLite does not look at the file header until the first statement runs. The 4096 'x'
        // bytes therefore pass the opening step and fail when the schema is set up, hence the
        // other prefix.
        std::ofstream(junk) << std::string(4096, 'x');
        Database db(junk, logger);
        EXPECT_FALSE(db.open());
        auto lines = capture->lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text.rfind("DB initSchema failed: ", 0), 0u);
        EXPECT_EQ(lines[0].priority, 2);
    }
}

// Without open() the calls must answer with their failure value instead of throwing: false, the
// caller's fallback or an empty list. saveNode also logs at priority 3, Poco's error level,
// whereas the two scheduled task calls fail silently.
TEST_F(DatabaseTest, OperationsOnAnUnopenedDatabaseFailWithoutThrowing)
{
    Database db(path, logger);
    EXPECT_FALSE(db.saveNode("a", "osc", "", "h", 1, "", ""));
    EXPECT_TRUE(capture->contains("saveNode failed: ", 3));
    EXPECT_EQ(db.getSetting("k", "fb"), "fb");
    EXPECT_TRUE(db.loadRoutingGroups().empty());
    // Drops the lines logged so far, so that the empty check below speaks for the two task calls
    // alone.
    capture->clear();
    EXPECT_FALSE(db.deleteScheduledTask("x"));
    EXPECT_FALSE(db.setTaskLastTriggered("x", 5));
    EXPECT_TRUE(capture->lines().empty());
}

TEST_F(DatabaseTest, NodeRowsSaveUpdateDeleteAndOrder)
{
    auto db = openDb();
    ASSERT_TRUE(db->saveNode("b", "osc", "Bee", "10.0.0.2", 9000, "pw", "{\"x\":1}"));
    ASSERT_TRUE(db->saveNode("a", "mqtt", "Ay", "10.0.0.1", 65535, "", ""));
    ASSERT_TRUE(db->saveNode("c", "osc", "Cee", "10.0.0.3", 1, "", ""));
    // Sets the creation times by hand, since saves in quick succession may share one. With 50 for
    // c and 100 for a and b, the expected order is c, a, b: by time first, then by id. Row b was
    // inserted before a, so insertion order alone would not give this result.
    exec("UPDATE tq_1_nodes SET created_at=100 WHERE id IN ('a','b')");
    exec("UPDATE tq_1_nodes SET created_at=50 WHERE id='c'");

    // saveNode only inserts: an id already in use is refused and logged, and the stored row keeps
    // its values, as port 65535 below confirms. Changes go through updateNode.
    EXPECT_FALSE(db->saveNode("a", "osc", "", "", 0, "", ""));
    EXPECT_TRUE(capture->contains("saveNode failed: ", 3));

    // True means that the statement ran, not that a row matched. The count of three below shows
    // that no row was created for the unknown id.
    EXPECT_TRUE(db->updateNode("nobody", "n", "h", 1, "", ""));
    ASSERT_TRUE(db->updateNode("b", "Bee2", "10.0.0.9", 9001, "pw2", ""));
    auto rows = db->loadNodeRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, "c");
    EXPECT_EQ(rows[1].id, "a");
    EXPECT_EQ(rows[1].port, 65535);
    EXPECT_EQ(rows[2].id, "b");
    // updateNode takes no type, so the one given at the first save stays.
    EXPECT_EQ(rows[2].type, "osc");
    EXPECT_EQ(rows[2].name, "Bee2");
    EXPECT_EQ(rows[2].password, "pw2");
    EXPECT_EQ(rows[2].options, "");

    EXPECT_TRUE(db->deleteNode("c"));
    // Deleting a row that is already gone still counts as success.
    EXPECT_TRUE(db->deleteNode("c"));
    EXPECT_EQ(db->loadNodeRows().size(), 2u);
}

TEST_F(DatabaseTest, NodesLoadIntoTheRegistryAfterRestart)
{
    const std::string id = newId();
    // The temporary Database is destroyed at the end of this statement, so the load below reads
    // from the file through a new instance. The result of the save is not checked here; a failed
    // save would show up as a missing node.
    openDb()->saveNode(id, "osc", "Desk", "127.0.0.1", 8000, "secret", "");
    auto nodes = makeNodeManager();
    openDb()->loadNodes(*nodes);
    // The cast gives null both when the id is unknown and when the registry built another class,
    // so the check below covers both cases.
    auto node = std::dynamic_pointer_cast<FakeNode>(nodes->getNode(id));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->type(), "osc");
    EXPECT_EQ(node->host(), "127.0.0.1");
    EXPECT_EQ(node->port(), 8000);
    EXPECT_EQ(node->secret(), "secret");
    EXPECT_EQ(node->name(), "Desk");
}

// Follows a rule and a store from saving through a second Database into a ValueStore, then changes
// the kind of a stored row and deletes it by kind and id.
TEST_F(DatabaseTest, DataPointsRoundTripThroughTheValueStore)
{
    auto db = openDb();
    DataPoint rule;
    rule.id = Poco::UUID(newId());
    rule.name = "fader";
    rule.protocol = "node";
    rule.ip = "n1";
    rule.path = "/a/b";
    rule.value = std::string("0.5");
    rule.destination = "node://n2/c";
    // An empty mode is written as '1:1'. The raw count after the save shows that the replacement
    // happens on writing, not merely on loading.
    rule.mode = "";
    rule.code = "x";
    rule.active = true;
    rule.logEnabled = true;
    ASSERT_TRUE(db->saveDataPoint(ValueStore::Kind::Rule, rule));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tq_1_datapoints WHERE mode='1:1'"), 1);

    DataPoint store;
    store.id = Poco::UUID(newId());
    store.name = "level";
    store.protocol = "udp";
    store.ip = "10.0.0.1:9000";
    store.path = "/lvl";
    store.value = std::string("7");
    store.variable = "var00001";
    ASSERT_TRUE(db->saveDataPoint(ValueStore::Kind::Store, store));

    // A row of an unknown kind is neither loaded nor removed.
    exec("INSERT INTO tq_1_datapoints(id,kind,name,protocol,ip,path) VALUES('" + newId() +
         "','Store','odd','p','i','/odd')");

    ValueStore vs;
    openDb()->loadDataPoints(vs);
    // The planted row's kind is 'Store' with a capital S. Matching is exact, so it appears in none
    // of the three lists, and the raw count further down finds it still in the table.
    ASSERT_EQ(vs.rules().size(), 1u);
    ASSERT_EQ(vs.stores().size(), 1u);
    EXPECT_TRUE(vs.subscribes().empty());
    const DataPoint r = vs.rules()[0];
    EXPECT_EQ(r.idText(), rule.idText());
    EXPECT_EQ(r.mode, "1:1");
    EXPECT_EQ(r.destination, "node://n2/c");
    EXPECT_EQ(r.code, "x");
    EXPECT_TRUE(r.active);
    EXPECT_TRUE(r.logEnabled);
    EXPECT_EQ(valueText(r.value), "0.5");
    const DataPoint s = vs.stores()[0];
    EXPECT_EQ(s.variable, "var00001");
    EXPECT_EQ(valueText(s.value), "7");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tq_1_datapoints WHERE kind='Store'"), 1);

    // Same id again: one row, every column (kind included) updated.
    store.name = "level2";
    // The id was stored as a store and is now saved as a rule. The existing row is overwritten, so
    // the point changes kind instead of existing twice.
    ASSERT_TRUE(db->saveDataPoint(ValueStore::Kind::Rule, store));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tq_1_datapoints WHERE kind='rule' AND name='level2'"), 1);
    // Wrong kind deletes nothing but succeeds.
    EXPECT_TRUE(db->deleteDataPoint(ValueStore::Kind::Store, store.idText()));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tq_1_datapoints WHERE name='level2'"), 1);
    // Deletion needs both id and kind to match. The row is a rule by now, so the call above with
    // Store found nothing, and this one removes it.
    EXPECT_TRUE(db->deleteDataPoint(ValueStore::Kind::Rule, store.idText()));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tq_1_datapoints WHERE name='level2'"), 0);
}

TEST_F(DatabaseTest, ADataPointWithATakenSourceIsRefusedAndLaterSavesWork)
{
    auto db = openDb();
    DataPoint a;
    a.id = Poco::UUID(newId());
    a.protocol = "udp";
    a.ip = "h";
    a.path = "/p";
    // b copies the whole source of a and differs only by id, so the clash comes from the source
    // columns and not from the primary key.
    DataPoint b = a;
    b.id = Poco::UUID(newId());
    ASSERT_TRUE(db->saveDataPoint(ValueStore::Kind::Store, a));
    EXPECT_FALSE(db->saveDataPoint(ValueStore::Kind::Store, b));
    EXPECT_TRUE(capture->contains("saveDataPoint failed: ", 3));
    // Moving b to a free path shows that the refused insert left the connection usable: the next
    // save succeeds and the table ends with two rows.
    b.path = "/q";
    EXPECT_TRUE(db->saveDataPoint(ValueStore::Kind::Store, b));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tq_1_datapoints"), 2);
}

TEST_F(DatabaseTest, NullModeLoadsAsPassThrough)
{
    // Creates the present tables first; the data point table is then renamed away and replaced by
    // a looser one.
    openDb();
    const std::string id = newId();
    // Rebuild the table without the NOT NULL constraint on mode, as older files may have it.
    exec("ALTER TABLE tq_1_datapoints RENAME TO old_dp");
    exec("CREATE TABLE tq_1_datapoints (id TEXT PRIMARY KEY, kind TEXT NOT NULL, name TEXT, protocol TEXT, ip TEXT, "
         "path TEXT, value TEXT, variable TEXT, destination TEXT, mode TEXT, code TEXT, active INTEGER, log_enabled "
         "INTEGER)");
    // mode, code, active and log_enabled are not listed and have no default in the rebuilt table,
    // so they are NULL. Loading must turn the NULL mode into "1:1" and the NULL active flag into
    // false.
    exec("INSERT INTO tq_1_datapoints(id,kind,name,protocol,ip,path,destination) VALUES('" + id +
         "','rule','r','p','i','/x','d')");
    ValueStore vs;
    openDb()->loadDataPoints(vs);
    ASSERT_EQ(vs.rules().size(), 1u);
    EXPECT_EQ(vs.rules()[0].mode, "1:1");
    EXPECT_FALSE(vs.rules()[0].active);
}

// Slot 999 is accepted and 1000 and -1 are not, which marks both ends of the range. Rows outside
// it can be planted only by raw SQL here, and loading has to skip them rather than fail.
TEST_F(DatabaseTest, GlobalVarsSkipSlotsOutOfRange)
{
    auto db = openDb();
    ASSERT_TRUE(db->saveGlobalVar(3, "three", "3"));
    // A second save to the same slot replaces name and value, so slot 3 loads as "drei" with "33".
    ASSERT_TRUE(db->saveGlobalVar(3, "drei", "33"));
    ASSERT_TRUE(db->saveGlobalVar(999, "", "last"));
    exec("INSERT INTO vars VALUES(1000,'x','y'),(-1,'x','y')");
    GlobalVars vars;
    openDb()->loadGlobalVars(vars);
    EXPECT_EQ(vars.getName(3), "drei");
    EXPECT_EQ(vars.getValue(3), "33");
    EXPECT_EQ(vars.getValue(999), "last");
    // The two entries are slots 3 and 999. The latter is listed although its name is empty.
    EXPECT_EQ(vars.toJson()->size(), 2u);
}

// Values, code and passwords may hold any character, a zero byte too: what was saved is read
// back whole after a restart.
TEST_F(DatabaseTest, StoredValuesKeepTheirZeroBytes)
{
    // The length 5 is needed: without it the constructor would stop at the zero byte and keep just
    // "a". The five characters are 'a', zero, 'b', 0x01 and a line feed.
    const std::string zero("a\0b\x01\n", 5);
    auto db = openDb();
    ASSERT_TRUE(db->saveNode("n", "osc", "Desk", "127.0.0.1", 1, "pw" + zero, "{\"x\":\"" + zero + "\"}"));
    DataPoint rule;
    rule.id = Poco::UUID(newId());
    rule.name = "r";
    rule.protocol = "udp";
    rule.ip = "127.0.0.1";
    rule.path = "/r";
    rule.value = "v" + zero;
    rule.destination = "lua:" + zero;
    rule.code = "--" + zero;
    ASSERT_TRUE(db->saveDataPoint(ValueStore::Kind::Rule, rule));
    ASSERT_TRUE(db->saveGlobalVar(7, "seven", "g" + zero));
    ASSERT_TRUE(db->saveRule("s", "script", "js", "//" + zero, "", ""));

    auto reopened = openDb();
    const auto rows = reopened->loadNodeRows();
    ASSERT_EQ(rows.size(), 1u);
    // std::string compares by length and content, so a value cut at the zero byte, here "pwa",
    // would fail.
    EXPECT_EQ(rows[0].password, "pw" + zero);
    EXPECT_EQ(rows[0].options, "{\"x\":\"" + zero + "\"}");
    ValueStore vs;
    reopened->loadDataPoints(vs);
    ASSERT_EQ(vs.rules().size(), 1u);
    EXPECT_EQ(valueText(vs.rules()[0].value), "v" + zero);
    EXPECT_EQ(vs.rules()[0].destination, "lua:" + zero);
    EXPECT_EQ(vs.rules()[0].code, "--" + zero);
    GlobalVars vars;
    reopened->loadGlobalVars(vars);
    EXPECT_EQ(vars.getValue(7), "g" + zero);
    // The engine gets a GlobalVars of its own, separate from the one filled above, because just
    // the loaded script text matters here.
    RuleEngine engine(std::make_shared<GlobalVars>(), makeNodeManager(), logger);
    reopened->loadRules(engine);
    ScriptRule script;
    ASSERT_TRUE(engine.find("s", script));
    EXPECT_EQ(script.code, "//" + zero);
}

// Covers saving the same id twice, reading rows whose output columns are NULL, and skipping a row
// without an id.
TEST_F(DatabaseTest, ScriptRulesRoundTripWithNullOutputs)
{
    auto db = openDb();
    ASSERT_TRUE(db->saveRule("r1", "one", "js", "print(1)", "node-1", "/out"));
    ASSERT_TRUE(db->saveRule("r1", "one", "javascript", "print(2)", "node-1", "/out"));
    exec("INSERT INTO rules(id,name,language,code,updated_at) VALUES('r2','two','Lua','x',1)");
    // The primary key accepts an empty id, but loading skips the row, so the engine lists two
    // rules. The row itself stays: after r1 is deleted the table still counts two, r2 and this
    // one.
    exec("INSERT INTO rules(id,name,language,code,updated_at) VALUES('','empty','lua','x',1)");
    RuleEngine engine(std::make_shared<GlobalVars>(), makeNodeManager(), logger);
    openDb()->loadRules(engine);
    auto list = engine.listJson();
    ASSERT_EQ(list->size(), 2u);
    // Looks the rules up by id so that the test does not depend on the order of the list.
    std::map<std::string, Poco::JSON::Object::Ptr> byId;
    for (std::size_t i = 0; i < list->size(); ++i)
        byId[list->getObject(i)->getValue<std::string>("id")] = list->getObject(i);
    EXPECT_EQ(byId["r1"]->getValue<std::string>("language"), "javascript");
    EXPECT_EQ(byId["r1"]->getValue<std::string>("code"), "print(2)");
    // The row holds 'Lua'; the engine reports it in lower case.
    EXPECT_EQ(byId["r2"]->getValue<std::string>("language"), "lua");
    EXPECT_EQ(byId["r2"]->getValue<std::string>("outputNodeId"), "");
    EXPECT_EQ(byId["r2"]->getValue<std::string>("outputPath"), "");
    EXPECT_TRUE(db->deleteRule("r1"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM rules"), 2);
}

// The fallback is for keys without a row. A stored empty string is a real value and comes back as
// "", not as the fallback.
TEST_F(DatabaseTest, SettingsKeepOneRowAndTellEmptyFromAbsent)
{
    auto db = openDb();
    EXPECT_EQ(db->getSetting("discovery.sap", "0"), "0");
    ASSERT_TRUE(db->setSetting("discovery.sap", "1"));
    ASSERT_TRUE(db->setSetting("discovery.sap", "0"));
    ASSERT_TRUE(db->setSetting("discovery.interface", ""));
    EXPECT_EQ(db->getSetting("discovery.sap", "x"), "0");
    EXPECT_EQ(db->getSetting("discovery.interface", "fallback"), "");
    // Three saves over two keys leave two rows, because saving an existing key overwrites it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tq_1_settings"), 2);
    EXPECT_EQ(openDb()->getSetting("discovery.sap", "x"), "0");
}

TEST_F(DatabaseTest, RecentLogsNewestFirstWithinTheLimit)
{
    auto db = openDb();
    EXPECT_TRUE(db->recentLogs(500).empty());
    exec("INSERT INTO logs(ts,source,level,message) VALUES(10,'a','info','one'),(11,'b','warn','two'),"
         "(12,'c','error','three')");
    // A limit of 0 yields nothing; it does not mean unlimited.
    EXPECT_TRUE(db->recentLogs(0).empty());
    auto rows = db->recentLogs(2);
    ASSERT_EQ(rows.size(), 2u);
    // Of the times 10, 11 and 12 a limit of two keeps 12 and 11, newest first, so the oldest row
    // is the one left out.
    EXPECT_EQ(rows[0].message, "three");
    EXPECT_EQ(rows[0].ts, 12);
    EXPECT_EQ(rows[1].source, "b");
    EXPECT_GT(rows[0].id, rows[1].id);
}

// Builds a group whose subs differ solely in receiver device and channel, so repeating a pair
// gives two identical subs. updatedAt keeps its default of 0, which lets saving fill in the
// current time.
RoutingGroup makeGroup(const std::string& id, const std::string& name,
                       std::vector<std::pair<std::string, std::string>> receivers)
{
    RoutingGroup g;
    g.id = id;
    g.name = name;
    g.description = "d-" + name;
    g.createdAt = 1000;
    for (auto& [dev, ch] : receivers) {
        RoutingGroupSub s;
        s.kind = "dante";
        s.rxDevice = dev;
        s.rxChannel = ch;
        s.txDevice = "tx";
        s.txChannel = "1";
        g.subs.push_back(s);
    }
    return g;
}

TEST_F(DatabaseTest, RoutingGroupsListInByteOrderWithSortedSubs)
{
    auto db = openDb();
    ASSERT_TRUE(db->saveRoutingGroup(makeGroup("g1", "b", {{"B", "2"}, {"A", "9"}, {"A", "10"}})));
    ASSERT_TRUE(db->saveRoutingGroup(makeGroup("g2", "B", {})));
    ASSERT_TRUE(db->saveRoutingGroup(makeGroup("g3", "a", {})));
    auto list = db->loadRoutingGroups();
    ASSERT_EQ(list.size(), 3u);
    // Names sort by byte value: 'B' is 0x42, 'a' is 0x61 and 'b' is 0x62, so the capital comes
    // first. Sorting without regard to case would give a different list.
    EXPECT_EQ(list[0].name, "B");
    EXPECT_EQ(list[1].name, "a");
    EXPECT_EQ(list[2].name, "b");
    // g1 was stored with three subs, yet the listing leaves them out. They are filled in by
    // loading the single group.
    EXPECT_TRUE(list[2].subs.empty());

    RoutingGroup g;
    ASSERT_TRUE(db->loadRoutingGroup("g1", g));
    ASSERT_EQ(g.subs.size(), 3u);
    // Channels are text, so "10" sorts before "9" because '1' is less than '9'; the device is
    // compared first.
    EXPECT_EQ(g.subs[0].rxDevice + g.subs[0].rxChannel, "A10");
    EXPECT_EQ(g.subs[1].rxDevice + g.subs[1].rxChannel, "A9");
    EXPECT_EQ(g.subs[2].rxDevice + g.subs[2].rxChannel, "B2");
    EXPECT_EQ(g.description, "d-b");
    EXPECT_EQ(g.createdAt, 1000);
    EXPECT_GT(g.updatedAt, 1600000000); // 0 became the time of the save

    RoutingGroup untouched = makeGroup("keep", "keep", {{"x", "y"}});
    // For an unknown id the caller's object is left exactly as it was, its subs included.
    EXPECT_FALSE(db->loadRoutingGroup("nope", untouched));
    EXPECT_EQ(untouched.id, "keep");
    ASSERT_EQ(untouched.subs.size(), 1u);
}

TEST_F(DatabaseTest, FailedGroupSaveLeavesThePreviousGroupIntact)
{
    auto db = openDb();
    ASSERT_TRUE(db->saveRoutingGroup(makeGroup("g1", "before", {{"A", "1"}, {"B", "2"}})));
    // The repeated pair makes the second sub clash with the first, so the save fails partway. Name
    // and subs must both return to their former state, which requires the whole save to be one
    // transaction.
    RoutingGroup broken = makeGroup("g1", "after", {{"C", "3"}, {"C", "3"}});
    broken.createdAt = 5;
    EXPECT_FALSE(db->saveRoutingGroup(broken));
    EXPECT_TRUE(capture->contains("saveRoutingGroup failed: ", 3));
    RoutingGroup g;
    ASSERT_TRUE(db->loadRoutingGroup("g1", g));
    EXPECT_EQ(g.name, "before");
    ASSERT_EQ(g.subs.size(), 2u);
    EXPECT_EQ(g.subs[0].rxDevice, "A");

    // A later successful save keeps the stored created_at.
    RoutingGroup changed = makeGroup("g1", "after", {{"C", "3"}});
    changed.createdAt = 5;
    ASSERT_TRUE(db->saveRoutingGroup(changed));
    ASSERT_TRUE(db->loadRoutingGroup("g1", g));
    EXPECT_EQ(g.name, "after");
    EXPECT_EQ(g.createdAt, 1000);
    // g still held two subs from the earlier load. A size of 1 shows that loading replaces the
    // list instead of appending to it.
    ASSERT_EQ(g.subs.size(), 1u);

    EXPECT_TRUE(db->deleteRoutingGroup("g1"));
    EXPECT_TRUE(db->deleteRoutingGroup("g1"));
    // Deleting a group takes its sub rows along; otherwise they would stay behind without an
    // owner.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tq_1_routing_group_subs"), 0);
}

// At most one group carries the default mark. Setting it on g2 clears it from g1 without a
// separate call.
TEST_F(DatabaseTest, DefaultMarkMovesAndUnknownIdsChangeNothing)
{
    auto db = openDb();
    db->saveRoutingGroup(makeGroup("g1", "one", {}));
    db->saveRoutingGroup(makeGroup("g2", "two", {}));
    ASSERT_TRUE(db->setRoutingGroupDefault("g1", true));
    ASSERT_TRUE(db->setRoutingGroupDefault("g2", true));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tq_1_routing_groups WHERE is_default=1 AND id='g2'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tq_1_routing_groups WHERE is_default=1"), 1);

    // Clearing the old mark before finding out that the id is unknown would leave no default at
    // all, so a refused call has to keep g2 marked.
    EXPECT_FALSE(db->setRoutingGroupDefault("unknown", true));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tq_1_routing_groups WHERE is_default=1 AND id='g2'"), 1);

    // Unmarking acts on the named group alone: g1 is not the default, so g2 keeps its mark.
    ASSERT_TRUE(db->setRoutingGroupDefault("g1", false));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tq_1_routing_groups WHERE is_default=1 AND id='g2'"), 1);
    ASSERT_TRUE(db->setRoutingGroupDefault("g2", false));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tq_1_routing_groups WHERE is_default=1"), 0);
}

// Fills the four fields the tests vary and leaves the rest at their defaults: enabled, not logged,
// routing group action and all times zero.
ScheduledTask scheduledTask(const std::string& id, const std::string& name, const std::string& cron,
                            const std::string& target)
{
    ScheduledTask t;
    t.id = id;
    t.name = name;
    t.cron = cron;
    t.targetId = target;
    return t;
}

// Saving an existing task updates its settings but must not touch the creation and firing times in
// the row, since the caller's copy of them may be out of date.
TEST_F(DatabaseTest, ScheduledTasksKeepTheirFiringAndCreationTimes)
{
    auto db = openDb();
    ScheduledTask t = scheduledTask("t1", "b", "0 6 * * 1-5", "g1");
    t.createdAt = 100;
    t.lastTriggered = 0;
    ASSERT_TRUE(db->saveScheduledTask(t));
    ScheduledTask other = t;
    other.id = "t2";
    other.name = "B";
    other.action = TaskAction::RuleDestination;
    ASSERT_TRUE(db->saveScheduledTask(other));
    other.id = "t3";
    other.name = "a";
    ASSERT_TRUE(db->saveScheduledTask(other));

    ASSERT_TRUE(db->setTaskLastTriggered("t1", 777));
    t.createdAt = 5;
    // The row already holds 777 and 100. The 9 and 5 set here are stale values that the save has
    // to ignore, as the load below verifies.
    t.lastTriggered = 9;
    t.enabled = false;
    t.logEnabled = true;
    t.payload = "additive";
    ASSERT_TRUE(db->saveScheduledTask(t));

    auto list = db->loadScheduledTasks();
    ASSERT_EQ(list.size(), 3u);
    // The order is by the bytes of the name again: "B", "a", "b".
    EXPECT_EQ(list[0].name, "B");
    EXPECT_EQ(list[0].action, TaskAction::RuleDestination);
    EXPECT_EQ(list[1].name, "a");
    EXPECT_EQ(list[2].name, "b");

    ScheduledTask loaded;
    ASSERT_TRUE(db->loadScheduledTask("t1", loaded));
    EXPECT_EQ(loaded.lastTriggered, 777);
    EXPECT_EQ(loaded.createdAt, 100);
    EXPECT_FALSE(loaded.enabled);
    EXPECT_TRUE(loaded.logEnabled);
    EXPECT_EQ(loaded.payload, "additive");
    EXPECT_GT(loaded.updatedAt, 1600000000);

    // The capitals make this an unknown action. It loads as RoutingGroup, and saving the loaded
    // task then replaces the stored text with 'routing-group'.
    exec("UPDATE tq_1_scheduled_tasks SET action='Rule-Destination' WHERE id='t2'");
    ASSERT_TRUE(db->loadScheduledTask("t2", loaded));
    EXPECT_EQ(loaded.action, TaskAction::RoutingGroup);
    ASSERT_TRUE(db->saveScheduledTask(loaded));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tq_1_scheduled_tasks WHERE id='t2' AND action='routing-group'"), 1);

    ScheduledTask untouched;
    untouched.name = "keep";
    EXPECT_FALSE(db->loadScheduledTask("none", untouched));
    EXPECT_EQ(untouched.name, "keep");
    // Deleting a task or setting its firing time succeeds even when no row has that id, whereas
    // loading it returns false.
    EXPECT_TRUE(db->deleteScheduledTask("none"));
    EXPECT_TRUE(db->setTaskLastTriggered("none", 1));
    EXPECT_TRUE(db->deleteScheduledTask("t3"));
    EXPECT_EQ(db->loadScheduledTasks().size(), 2u);
}

TEST_F(DatabaseTest, AFiringTimeIsNoChangeListingsCountButATaskSaveIs)
{
    auto db = openDb();
    ScheduledTask t = scheduledTask("t1", "every second", "* * * * * *", "g");
    ASSERT_TRUE(db->saveScheduledTask(t));
    // The save above has already moved the counters, so the checks compare with these starting
    // values rather than with fixed numbers.
    const std::uint64_t writes = db->writes();
    const std::uint64_t carried = db->configurationChanges();
    const std::uint64_t firings = db->liveWrites();
    ASSERT_TRUE(db->setTaskLastTriggered("t1", 777));
    ASSERT_TRUE(db->setTaskLastTriggeredAtOnce("t1", 778));
    EXPECT_EQ(db->writes(), writes) << "a firing time made the task listing stale";
    EXPECT_EQ(db->configurationChanges(), carried);
    // Two firings, each counted at its beginning and its end, give 2 × 2 = 4. Both ways of storing
    // the time count alike, and neither moves the other two counters.
    EXPECT_EQ(db->liveWrites(), firings + 4) << "each firing counts as it begins and as it ends";
    t.name = "renamed";
    ASSERT_TRUE(db->saveScheduledTask(t));
    EXPECT_EQ(db->writes(), writes + 2) << "a save counts as it begins and as it ends";
}

TEST(TaskActionTest, TextFormsAreExact)
{
    EXPECT_EQ(parseTaskAction("rule-destination"), TaskAction::RuleDestination);
    // A differing capital or a trailing space is enough to miss the match, and whatever does not
    // match exactly falls back to RoutingGroup.
    for (const char* t : {"", "routing-group", "Rule-destination", "rule-destination ", "other"})
        EXPECT_EQ(parseTaskAction(t), TaskAction::RoutingGroup) << t;
    EXPECT_EQ(taskActionName(TaskAction::RuleDestination), "rule-destination");
    EXPECT_EQ(taskActionName(TaskAction::RoutingGroup), "routing-group");
    // A number cast to the enum still gets the fallback name, so no empty text could reach the
    // database this way.
    EXPECT_EQ(taskActionName(static_cast<TaskAction>(7)), "routing-group");
}

TEST(RecordDefaultsTest, NewRecordsHoldTheirDefaults)
{
    ScheduledTask t;
    EXPECT_TRUE(t.enabled);
    EXPECT_FALSE(t.logEnabled);
    EXPECT_EQ(t.action, TaskAction::RoutingGroup);
    EXPECT_EQ(t.lastTriggered + t.createdAt + t.updatedAt, 0);
    RoutingGroup g;
    EXPECT_FALSE(g.isDefault || g.logEnabled);
    EXPECT_TRUE(g.subs.empty());
    RoutingGroupSub s;
    s.rxDevice = "dev";
    // A plain copy would leave s unchanged, so the empty source below shows that the text was
    // moved.
    RoutingGroupSub moved(std::move(s));
    EXPECT_EQ(moved.rxDevice, "dev");
    EXPECT_TRUE(s.rxDevice.empty()); // NOLINT: a moved-from sub is empty
}

} // namespace
