#pragma once
#include "core/DataPoint.h"
#include "core/StoreResult.h"
#include "core/ValueStore.h"
#include "core/WriteGate.h"
#include "storage/LogRow.h"
#include "storage/NodeRow.h"
#include "storage/RoutingGroup.h"
#include "storage/ScheduledTask.h"

#include <Poco/Data/Session.h>
#include <Poco/Logger.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tvq {

class GlobalVars;
class NodeManager;
class RuleEngine;

// The one SQLite database of the service: owns the connection, creates and migrates the
// schema, and holds every SQL statement the system runs. Every operation takes the one
// recursive mutex for its whole duration, binds its parameters (never splices text into
// SQL), logs a failure with the operation's name and returns its failure value instead of
// throwing; a write returns what it did (StoreResult), a full disk told apart. Build it,
// call open() once, then use it from any thread.
//
// Every write first takes a share of the write gate, before the mutex: while a Batch (an
// import) holds the gate alone, the writes of other threads wait for it to end and are then
// committed on their own, or are refused as busy when the gate's wait runs out. A write of
// another thread therefore never joins the batch's transaction nor is rolled back with it.
// Reads of other threads never wait for it: they read on a connection of their own, which shows
// only what is committed, so a change built on a read never builds on rows a rollback takes back.
class Database {
public:
    Database(std::string path, Poco::Logger& logger);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file (created owner-only when new) and brings the schema up to date.
    bool open();
    bool initSchema();
    const std::string& path() const { return path_; }

    // The gate every write passes (the value store's edits take their share of it before their
    // own lock), and how long a write waits at it for another thread's batch.
    WriteGate& writeGate() { return gate_; }
    void setWriteWait(std::chrono::milliseconds wait) { gate_.setWait(wait); }
    // How many writes were stored so far that may change what the configuration export carries
    // (every write but a task's firing time): an import takes its safety copy again when this
    // moved while the copy was being taken.
    uint64_t configurationChanges() const { return configurationChanges_.load(); }
    // Writes so far but a task's firing time (a live member, like a node's state), each counted as
    // it begins and as it ends: a listing read from the database holds every such write ended
    // before it began while this has not moved since.
    std::uint64_t writes() const { return writes_.load(); }
    // Of those left out, the firing times written so far, counted the same way: a listing that
    // shows them is as new as one built now while this has not moved since it began.
    std::uint64_t liveWrites() const { return liveWrites_.load(); }

    // ---- nodes, data points, global variables, script rules ----
    void loadNodes(NodeManager& nodes);
    std::vector<NodeRow> loadNodeRows(); // oldest first, ties by id
    StoreResult saveNode(const std::string& id, const std::string& type, const std::string& name, const std::string& ip,
                  uint16_t port, const std::string& password, const std::string& options);
    StoreResult updateNode(const std::string& id, const std::string& name, const std::string& ip, uint16_t port,
                    const std::string& password, const std::string& options);
    StoreResult deleteNode(const std::string& id);

    void loadDataPoints(ValueStore& store);
    StoreResult saveDataPoint(ValueStore::Kind kind, const DataPoint& dp);
    StoreResult deleteDataPoint(ValueStore::Kind kind, const std::string& id);
    // One edit's changes in one transaction: all are stored or none.
    StoreResult writeDataPointChanges(const std::vector<ValueStore::Change>& changes);

    void loadGlobalVars(GlobalVars& vars);
    StoreResult saveGlobalVar(unsigned index, const std::string& name, const std::string& value);

    void loadRules(RuleEngine& engine);
    StoreResult saveRule(const std::string& id, const std::string& name, const std::string& language,
                  const std::string& code, const std::string& outputNodeId, const std::string& outputPath);
    StoreResult deleteRule(const std::string& id);

    // ---- settings and log rows ----
    std::string getSetting(const std::string& key, const std::string& fallback);
    StoreResult setSetting(const std::string& key, const std::string& value);
    std::vector<LogRow> recentLogs(unsigned limit); // newest first

    // ---- routing groups and scheduled tasks ----
    std::vector<RoutingGroup> loadRoutingGroups(); // name order, without subscriptions
    bool loadRoutingGroup(const std::string& id, RoutingGroup& out);
    // Saves the group and replaces its subscriptions in one transaction: a failure leaves
    // the previously stored group and subscriptions as they were.
    StoreResult saveRoutingGroup(const RoutingGroup& group);
    StoreResult deleteRoutingGroup(const std::string& id);
    // Flag true marks this group as the only default; false clears only its mark. An id
    // without a row changes nothing and fails with "no such routing group".
    StoreResult setRoutingGroupDefault(const std::string& id, bool flag);
    std::vector<ScheduledTask> loadScheduledTasks(); // name order
    bool loadScheduledTask(const std::string& id, ScheduledTask& out);
    StoreResult saveScheduledTask(const ScheduledTask& task);
    StoreResult deleteScheduledTask(const std::string& id);
    StoreResult setTaskLastTriggered(const std::string& id, int64_t seconds);
    // The same, only when the gate is free now: busy (nothing written, nothing logged) while a
    // batch holds it, so a caller that must keep time need not wait for the batch.
    StoreResult setTaskLastTriggeredAtOnce(const std::string& id, int64_t seconds);

    // Groups many writes of this thread into one transaction (one disk sync) while it lives,
    // and holds the write gate alone meanwhile: writes of other threads wait until the batch has
    // ended (their reads see what was committed before it). Nested transactions of single operations stay atomic on their
    // own. The writes are committed by commit(), or when the batch ends; the gate is let go
    // only when the batch ends, so what the caller takes back in memory after rollBack() is
    // done before any other writer goes on.
    class Batch {
    public:
        explicit Batch(Database& db);
        ~Batch();
        // Whether the transaction began (stored) or what kept it from beginning.
        const StoreResult& opened() const { return opened_; }
        // Commits the writes so far; what it did. A second call does nothing and succeeds.
        StoreResult commit();
        // Undoes every write of the batch so far (after one of them failed).
        void rollBack();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        void endQuietly(const char* first);

        Database& db_;
        WriteGate::Sole sole_;
        bool open_ = false;
        StoreResult opened_;
    };

private:
    class Savepoint;
    class PreparedWrite;
    class ReadTurn;

    // Runs body as one write: a failure is returned with its reason and, when logged, logged
    // as "<what> failed: ..." (defined in DatabaseWrite.h, for the implementation files).
    // Whether a write may change what the configuration export carries; a live member (a task's
    // firing time) neither is carried nor moves what listings count.
    enum class Carried { InExport, NotInExport, LiveMember };
    template <class Body>
    StoreResult write(const std::string& what, Body&& body, bool logged = true,
                      Carried carried = Carried::InExport);
    // What the exception a write raised says: a full disk, a busy file or another failure.
    StoreResult failureOf(const std::exception& e);
    // A write whose share of the gate was refused: logged as "<what> failed: ..." (warning).
    StoreResult refusedAsBusy(const std::string& what);

    void openReader();
    bool runSchemaStep(const std::string& sql);
    void copyLegacyNodesOnce();
    Poco::Data::Session& session();
    static int64_t nowSeconds();

    const std::string path_;
    Poco::Logger& logger_;
    WriteGate gate_;
    std::atomic<uint64_t> configurationChanges_{0};
    std::atomic<std::uint64_t> writes_{0};
    std::atomic<std::uint64_t> liveWrites_{0};
    std::recursive_mutex mutex_;
    std::unique_ptr<Poco::Data::Session> session_;
    // Reads of threads that are not writing: committed rows only, beside a batch in progress.
    std::mutex readerMutex_;
    std::unique_ptr<Poco::Data::Session> reader_;
    int savepointDepth_ = 0;
    // The data point upsert and the node insert run once per entry of a large import; their
    // statements are prepared once and reused (dropped after any failure).
    std::unique_ptr<PreparedWrite> dataPointWriter_;
    std::unique_ptr<PreparedWrite> nodeWriter_;
};

} // namespace tvq
