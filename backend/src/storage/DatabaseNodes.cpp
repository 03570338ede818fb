// Nodes, data points and global variables.
#include "core/GlobalVars.h"
#include "core/NodeManager.h"
#include "storage/Database.h"
#include "storage/DatabaseReadTurn.h"
#include "storage/DatabasePreparedWrite.h"
#include "storage/DatabaseSavepoint.h"
#include "storage/DatabaseSupport.h"
#include "storage/DatabaseWrite.h"

#include <Poco/Data/Statement.h>

using namespace Poco::Data::Keywords;
using Poco::Data::Statement;

namespace tvq {

namespace {

// Moves nodes, data points and global variables between the SQLite tables and the objects that
// hold them in memory. The loaders walk a table one row at a time and pass each usable row on,
// while the writers take a share of the write gate, then the mutex, and run their SQL inside
// write(), which turns an exception into a StoreResult. Node inserts and data point upserts share
// prepared statements kept as members, which are created on first use and dropped after a failure,
// all under the mutex. The words kindText() yields are stored in the kind column and compared
// again in loadDataPoints(), so both places must change together.
const char* kindText(ValueStore::Kind kind)
{
    switch (kind) {
    case ValueStore::Kind::Rule: return "rule";
    case ValueStore::Kind::Store: return "store";
    case ValueStore::Kind::Subscribe: return "subscribe";
    }
    return "unknown";
}

} // namespace

void Database::loadNodes(NodeManager& nodes)
{
    // Loaded at start-up into another part, which is called row by row: on the writing
    // connection, as a writer would, so nothing it does meets a read held open here.
    const WriteGate::Share writing(&gate_);
    const ReadTurn turn(*this);
    dbsupport::attempt(logger_, "loadNodes", 3, [&] {
        std::string id, type, name, ip;
        dbsupport::WholeText password, options;
        int port = 0;
        Statement st(turn.session());
        // COALESCE turns a NULL column into empty text, so the receiving variables are overwritten
        // by each row and keep nothing from the one before.
        st << "SELECT id, type, COALESCE(name,''), ip, port,        COALESCE(password,''), COALESCE(options,'') FROM "
              "tq_1_nodes",
            into(id), into(type), into(name), into(ip), into(port), into(password), into(options), range(0, 1);
        // range(0, 1) lets each execute() fetch at most one row into the bound variables, so the
        // loop body handles one row per pass. On an empty table done() is still false before the
        // first execute(), and the zero row count is what ends the loop before the untouched
        // variables are used.
        while (!st.done()) {
            if (st.execute() == 0)
                break;
            if (!id.empty())
                nodes.addNode(id, type, name, ip, static_cast<uint16_t>(port), dbsupport::textOf(password),
                              dbsupport::textOf(options));
        }
    });
}

// Unlike loadNodes(), this takes no share of the write gate, so a listing does not wait for
// another thread's batch and shows what was committed before it. Sorting by created_at and then id
// keeps the order stable for nodes inserted within the same second.
std::vector<NodeRow> Database::loadNodeRows()
{
    const ReadTurn turn(*this);
    std::vector<NodeRow> rows;
    dbsupport::attempt(logger_, "loadNodeRows", 3, [&] {
        NodeRow row;
        dbsupport::WholeText password, options;
        int port = 0;
        Statement st(turn.session());
        st << "SELECT id, type, COALESCE(name,''), ip, port,        COALESCE(password,''), COALESCE(options,'') FROM "
              "tq_1_nodes ORDER BY created_at, id",
            into(row.id), into(row.type), into(row.name), into(row.ip), into(port), into(password), into(options),
            range(0, 1);
        while (!st.done()) {
            if (st.execute() == 0)
                break;
            if (row.id.empty())
                continue;
            // The port arrives through an int and the two long texts through WholeText, so these
            // three are copied into the row by hand; the other fields are bound to it directly.
            row.port = static_cast<uint16_t>(port);
            row.password = dbsupport::textOf(password);
            row.options = dbsupport::textOf(options);
            rows.push_back(row);
        }
    });
    return rows;
}

StoreResult Database::saveNode(const std::string& id, const std::string& type, const std::string& name,
                        const std::string& ip, uint16_t port, const std::string& password, const std::string& options)
{
    // The gate comes before the mutex on purpose. A thread waiting here while holding the mutex
    // would block the very batch it waits for, since the batch's own writes need that mutex.
    const WriteGate::Share turn(&gate_);
    if (!turn)
        return refusedAsBusy("saveNode");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const StoreResult result = write("saveNode", [&] {
        // Preparing inside the write body means that a failure to prepare, which PreparedWrite
        // raises as an exception, is reported like a failed insert.
        if (!nodeWriter_)
            nodeWriter_ = std::make_unique<PreparedWrite>(
                session(), "INSERT INTO tq_1_nodes(id,type,name,ip,password,options,port,created_at) "
                           "VALUES(?,?,?,?,?,?,?,?)");
        // run() binds the texts first and the numbers after them, which is why port and created_at
        // stand last in the column list: six texts fill parameters 1 to 6, the port is 7 and the
        // time is 8. The insert has no conflict clause, so it never overwrites a stored node;
        // changes go through updateNode().
        nodeWriter_->run({&id, &type, &name, &ip, &password, &options}, {port, nowSeconds()});
    });
    // A statement that failed is not used again; the next call prepares a new one. This must stay
    // under the mutex, as other threads use the same member.
    if (!result)
        nodeWriter_.reset();
    return result;
}

StoreResult Database::updateNode(const std::string& id, const std::string& name, const std::string& ip, uint16_t port,
                          const std::string& password, const std::string& options)
{
    const WriteGate::Share turn(&gate_);
    if (!turn)
        return refusedAsBusy("updateNode");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return write("updateNode", [&] {
        // use() keeps references to its arguments, so the values are copied into locals that
        // outlive the statement, and "now" runs it before they go out of scope.
        std::string i = id, n = name, h = ip, pw = password, o = options;
        int p = port;
        Statement st(session());
        // The placeholders are filled by position, so the order of the use() calls must follow the
        // SQL text, with the id last. The type and created_at stay as first stored. An id without
        // a row is no SQL error: the statement simply changes nothing.
        st << "UPDATE tq_1_nodes SET name=?, ip=?, port=?, password=?, options=? WHERE id=?", use(n), use(h), use(p),
            use(pw), use(o), use(i), now;
    });
}

StoreResult Database::deleteNode(const std::string& id)
{
    const WriteGate::Share turn(&gate_);
    if (!turn)
        return refusedAsBusy("deleteNode");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return write("deleteNode", [&] {
        std::string i = id;
        Statement st(session());
        st << "DELETE FROM tq_1_nodes WHERE id=?", use(i), now;
    });
}

void Database::loadDataPoints(ValueStore& store)
{
    // Loaded at start-up into another part, which is called row by row: on the writing
    // connection, as a writer would, so nothing it does meets a read held open here.
    const WriteGate::Share writing(&gate_);
    const ReadTurn turn(*this);
    dbsupport::attempt(logger_, "loadDataPoints", 3, [&] {
        std::string id, kind, name, protocol, ip, path, variable, mode;
        dbsupport::WholeText value, destination, code;
        int active = 0, logEnabled = 0;
        Statement st(turn.session());
        st << "SELECT id, kind, COALESCE(name,''), COALESCE(protocol,''),        COALESCE(ip,''), COALESCE(path,''),  "
              "      COALESCE(value,''), COALESCE(variable,''),        COALESCE(destination,''), COALESCE(mode,'1:1'), "
              "       COALESCE(code,''), COALESCE(active,0),        COALESCE(log_enabled,0)   FROM tq_1_datapoints",
            into(id), into(kind), into(name), into(protocol), into(ip), into(path), into(value), into(variable),
            into(destination), into(mode), into(code), into(active), into(logEnabled), range(0, 1);
        while (!st.done()) {
            if (st.execute() == 0)
                break;
            if (id.empty())
                continue;
            ValueStore::Kind k;
            // A row whose kind is none of these three words is skipped rather than loaded under a
            // guessed kind.
            if (kind == "store")
                k = ValueStore::Kind::Store;
            else if (kind == "subscribe")
                k = ValueStore::Kind::Subscribe;
            else if (kind == "rule")
                k = ValueStore::Kind::Rule;
            else
                continue;
            store.loadEntry(k, id, name, protocol, ip, path, dbsupport::textOf(value), variable,
                            dbsupport::textOf(destination), mode, dbsupport::textOf(code), active != 0, logEnabled != 0);
        }
    });
}

StoreResult Database::saveDataPoint(ValueStore::Kind kind, const DataPoint& dp)
{
    const WriteGate::Share turn(&gate_);
    if (!turn)
        return refusedAsBusy("saveDataPoint");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The computed texts get names of their own because run() takes pointers that must stay valid
    // until the statement has stepped. An empty mode is stored as "1:1", the same value
    // loadDataPoints() falls back to for NULL.
    const StoreResult result = write("saveDataPoint", [&] {
        // The value a person set: one a device or rule wrote since never reaches the database.
        const std::string id = dp.idText(), k = kindText(kind), value = dp.editedText(),
                          mode = dp.mode.empty() ? std::string("1:1") : dp.mode;
        if (!dataPointWriter_)
            dataPointWriter_ = std::make_unique<PreparedWrite>(
                session(),
                "INSERT INTO tq_1_datapoints(id,kind,name,protocol,ip,path,value,variable,destination,mode,code,"
                "active,log_enabled) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(id) DO UPDATE SET "
                "kind=excluded.kind, name=excluded.name, protocol=excluded.protocol, ip=excluded.ip, "
                "path=excluded.path, value=excluded.value, variable=excluded.variable, "
                "destination=excluded.destination, mode=excluded.mode, code=excluded.code, "
                "active=excluded.active, log_enabled=excluded.log_enabled");
        // Eleven texts fill parameters 1 to 11 and the two flags 12 and 13, so a new text column
        // has to go before active in the SQL as well as in this list.
        dataPointWriter_->run({&id, &k, &dp.name, &dp.protocol, &dp.ip, &dp.path, &value, &dp.variable,
                               &dp.destination, &mode, &dp.code},
                              {dp.active ? 1 : 0, dp.logEnabled ? 1 : 0});
    });
    if (!result)
        dataPointWriter_.reset();
    return result;
}

StoreResult Database::deleteDataPoint(ValueStore::Kind kind, const std::string& id)
{
    const WriteGate::Share turn(&gate_);
    if (!turn)
        return refusedAsBusy("deleteDataPoint");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return write("deleteDataPoint", [&] {
        std::string i = id, k = kindText(kind);
        Statement st(session());
        // Both id and kind must match: asking to delete a "store" entry whose row is stored as
        // "rule" removes nothing.
        st << "DELETE FROM tq_1_datapoints WHERE id=? AND kind=?", use(i), use(k), now;
    });
}

StoreResult Database::writeDataPointChanges(const std::vector<ValueStore::Change>& changes)
{
    const WriteGate::Share turn(&gate_);
    if (!turn)
        return refusedAsBusy("writeDataPointChanges");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A single change is one statement, which SQLite applies whole or not at all, so it needs no
    // savepoint. The called method takes the mutex again, which works because it is recursive.
    if (changes.size() == 1) {
        const ValueStore::Change& c = changes.front();
        return c.event == ValueStore::Event::Removed ? deleteDataPoint(c.kind, c.dp.idText())
                                                     : saveDataPoint(c.kind, c.dp);
    }
    StoreResult result;
    if (gate_.heldAloneHere() && savepointDepth_ > 0) {
        // Inside this thread's batch (an import): a failure ends the batch, which is rolled back
        // whole, so the changes need no savepoint of their own (two statements less per entry).
        for (const ValueStore::Change& c : changes) {
            result &= c.event == ValueStore::Event::Removed ? deleteDataPoint(c.kind, c.dp.idText())
                                                            : saveDataPoint(c.kind, c.dp);
            if (!result)
                break;
        }
        return result;
    }
    // The nested calls return their failures instead of throwing, so each result has to be checked
    // here. With three changes of which the second fails, the third is never tried and the early
    // return skips release(), so the first is undone too.
    const StoreResult opened = write("writeDataPointChanges", [&] {
        Savepoint sp(*this);
        for (const ValueStore::Change& c : changes) {
            result &= c.event == ValueStore::Event::Removed ? deleteDataPoint(c.kind, c.dp.idText())
                                                            : saveDataPoint(c.kind, c.dp);
            if (!result)
                return; // the savepoint takes back what went before
        }
        sp.release();
    });
    // After such an early return the body ended normally, so the reason is in result, not in
    // opened. Opened adds what the nested calls cannot know, such as an exception raised while the
    // savepoint was being set up or released. Both must succeed for the edit to count as stored.
    result &= opened;
    return result;
}

void Database::loadGlobalVars(GlobalVars& vars)
{
    // Loaded at start-up into another part, which is called row by row: on the writing
    // connection, as a writer would, so nothing it does meets a read held open here.
    const WriteGate::Share writing(&gate_);
    const ReadTurn turn(*this);
    dbsupport::attempt(logger_, "loadGlobalVars", 3, [&] {
        int idx = 0;
        std::string name;
        dbsupport::WholeText value;
        Statement st(turn.session());
        st << "SELECT idx, COALESCE(name,''), COALESCE(value,'') FROM vars", into(idx), into(name), into(value),
            range(0, 1);
        while (!st.done()) {
            if (st.execute() == 0)
                break;
            // Only indexes 0 to 999 are passed on: 999 is loaded and 1000 is skipped. The check
            // must precede the casts below, where a negative index would turn into a huge unsigned
            // one.
            if (idx < 0 || idx > 999)
                continue;
            vars.setName(static_cast<std::size_t>(idx), name);
            vars.setValue(static_cast<std::size_t>(idx), dbsupport::textOf(value));
        }
    });
}

StoreResult Database::saveGlobalVar(unsigned index, const std::string& name, const std::string& value)
{
    const WriteGate::Share turn(&gate_);
    if (!turn)
        return refusedAsBusy("saveGlobalVar");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return write("saveGlobalVar", [&] {
        int idx = static_cast<int>(index);
        std::string n = name, v = value;
        Statement st(session());
        // The first save of an index inserts its row and later ones replace both name and value,
        // so a caller changing just one of them has to pass the other as well.
        st << "INSERT INTO vars(idx,name,value) VALUES(?,?,?) ON CONFLICT(idx) DO UPDATE SET name=excluded.name, "
              "value=excluded.value",
            use(idx), use(n), use(v), now;
    });
}

} // namespace tvq
