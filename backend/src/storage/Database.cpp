#include "storage/Database.h"

#include "storage/DatabasePreparedWrite.h"
#include "storage/DatabaseSavepoint.h"
#include "storage/DatabaseSupport.h"
#include "storage/DatabaseWrite.h"

#include <Poco/Data/DataException.h>
#include <Poco/Data/SQLite/Connector.h>
#include <Poco/Data/SQLite/SQLiteException.h>
#include <Poco/Data/SQLite/Utility.h>
#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/Timestamp.h>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Poco::Data::Keywords;

namespace tvq {

namespace {

// The file holds node passwords: keep it readable by the service's own user only.
void prepareOwnerOnlyFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) // fail at once instead of letting the connector retry until its timeout
        throw Poco::OpenFileException(path);
    ::fchmod(fd, 0600);
    ::close(fd);
}

} // namespace

Database::Database(std::string path, Poco::Logger& logger) : path_(std::move(path)), logger_(logger) {}

Database::~Database()
{
    {
        std::lock_guard<std::mutex> read(readerMutex_);
        try {
            if (reader_)
                reader_->close();
        } catch (...) {
        }
        reader_.reset();
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    dataPointWriter_.reset();
    nodeWriter_.reset();
    try {
        if (session_)
            session_->close();
    } catch (...) {
    }
    session_.reset();
}

int64_t Database::nowSeconds()
{
    return Poco::Timestamp().epochMicroseconds() / 1000000;
}

bool Database::open()
{
    try {
        static const bool registered = [] {
            Poco::Data::SQLite::Connector::registerConnector();
            return true;
        }();
        (void)registered;
        prepareOwnerOnlyFile(path_);
        auto session = std::make_unique<Poco::Data::Session>("SQLite", path_, 60);
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        dataPointWriter_.reset();
        nodeWriter_.reset();
        session_ = std::move(session);
        // A batch keeps its changed pages in memory until it commits, so that readers of the
        // reading connection are not shut out of the file while it runs; a write that meets a
        // reader's lock (or a reader the commit's) waits for it rather than failing at once.
        *session_ << "PRAGMA busy_timeout = 30000", now;
        *session_ << "PRAGMA cache_spill = OFF", now;
    } catch (const Poco::Exception& e) {
        dbsupport::logAt(logger_, 2, "DB open failed: " + e.displayText());
        return false;
    } catch (...) {
        return false;
    }
    if (!initSchema())
        return false;
    openReader();
    return true;
}

// The reading connection; without it (it could not be opened) reads use the writing one.
void Database::openReader()
{
    std::lock_guard<std::mutex> read(readerMutex_);
    reader_.reset();
    try {
        auto reader = std::make_unique<Poco::Data::Session>("SQLite", path_, 60);
        *reader << "PRAGMA busy_timeout = 30000", now;
        *reader << "PRAGMA query_only = ON", now;
        reader_ = std::move(reader);
    } catch (const Poco::Exception& e) {
        dbsupport::logAt(logger_, 4, "DB reading connection not opened: " + e.displayText());
    } catch (...) {
    }
}

bool Database::runSchemaStep(const std::string& sql)
{
    try {
        *session_ << sql, now;
        return true;
    } catch (...) {
        return false;
    }
}

// The older node table is copied into the current one exactly once: in the same
// transaction that creates the current table. A file whose nodes were all removed later
// therefore never gets the old rows back.
void Database::copyLegacyNodesOnce()
{
    int exists = 0;
    *session_ << "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='tq_1_nodes'", into(exists), now;
    const std::string create =
        "CREATE TABLE IF NOT EXISTS tq_1_nodes (  id TEXT PRIMARY KEY,  type TEXT NOT NULL,  name TEXT,  ip TEXT NOT "
        "NULL,  port INTEGER NOT NULL,  password TEXT,  created_at INTEGER NOT NULL)";
    if (exists != 0) {
        *session_ << create, now;
        return;
    }
    Savepoint sp(*this);
    *session_ << create, now;
    runSchemaStep("INSERT INTO tq_1_nodes (id,type,name,ip,port,password,created_at) SELECT id, type, "
                  "COALESCE(name,''), ip, port,        COALESCE(password,''), created_at FROM nodes");
    sp.release();
}

bool Database::initSchema()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    try {
        if (!session_)
            throw Poco::Data::NotConnectedException("no open database connection");
        auto step = [this](const std::string& sql) { *session_ << sql, now; };
        auto guarded = [this](const std::string& sql) { runSchemaStep(sql); };

        step("CREATE TABLE IF NOT EXISTS nodes (  id TEXT PRIMARY KEY,  type TEXT NOT NULL,  name TEXT,  ip TEXT NOT "
             "NULL,  port INTEGER NOT NULL,  password TEXT,  created_at INTEGER NOT NULL)");
        guarded("ALTER TABLE nodes ADD COLUMN password TEXT");
        guarded("ALTER TABLE nodes ADD COLUMN name TEXT");
        step("CREATE TABLE IF NOT EXISTS rules (  id TEXT PRIMARY KEY,  name TEXT NOT NULL,  language TEXT NOT NULL,  "
             "code TEXT NOT NULL,  output_node_id TEXT,  output_path TEXT,  updated_at INTEGER NOT NULL)");
        step("CREATE TABLE IF NOT EXISTS vars (  idx INTEGER PRIMARY KEY,  name TEXT,  value TEXT)");
        step("CREATE TABLE IF NOT EXISTS logs (  id INTEGER PRIMARY KEY AUTOINCREMENT,  ts INTEGER NOT NULL,  source "
             "TEXT NOT NULL,  level TEXT NOT NULL,  message TEXT NOT NULL)");
        copyLegacyNodesOnce();
        guarded("ALTER TABLE tq_1_nodes ADD COLUMN options TEXT NOT NULL DEFAULT ''");
        step("CREATE TABLE IF NOT EXISTS tq_1_datapoints (  id TEXT PRIMARY KEY,  kind TEXT NOT NULL,  name TEXT,  "
             "protocol TEXT,  ip TEXT,  path TEXT,  value TEXT,  variable TEXT,  destination TEXT,  mode TEXT NOT NULL "
             "DEFAULT '1:1',  code TEXT,  active INTEGER NOT NULL DEFAULT 0)");
        guarded("ALTER TABLE tq_1_datapoints ADD COLUMN mode TEXT NOT NULL DEFAULT '1:1'");
        guarded("ALTER TABLE tq_1_datapoints ADD COLUMN code TEXT");
        guarded("ALTER TABLE tq_1_datapoints ADD COLUMN log_enabled INTEGER NOT NULL DEFAULT 0");
        guarded("DROP INDEX IF EXISTS tq_1_datapoints_kind_path");
        guarded("CREATE UNIQUE INDEX IF NOT EXISTS   tq_1_datapoints_kind_path_dest   ON tq_1_datapoints(kind, "
                "protocol, ip, path, destination)");
        step("CREATE TABLE IF NOT EXISTS tq_1_settings (  key   TEXT PRIMARY KEY NOT NULL,  value TEXT NOT NULL "
             "DEFAULT '')");
        step("CREATE TABLE IF NOT EXISTS tq_1_routing_groups (  id          TEXT PRIMARY KEY NOT NULL,  name        "
             "TEXT NOT NULL,  description TEXT NOT NULL DEFAULT '',  is_default  INTEGER NOT NULL DEFAULT 0,  "
             "log_enabled INTEGER NOT NULL DEFAULT 0,  created_at  INTEGER NOT NULL,  updated_at  INTEGER NOT NULL)");
        guarded("ALTER TABLE tq_1_routing_groups ADD COLUMN log_enabled INTEGER NOT NULL DEFAULT 0");
        step("CREATE TABLE IF NOT EXISTS tq_1_routing_group_subs (  group_id    TEXT NOT NULL,  kind        TEXT NOT "
             "NULL,  rx_device   TEXT NOT NULL,  rx_channel  TEXT NOT NULL,  tx_device   TEXT NOT NULL,  tx_channel  "
             "TEXT NOT NULL,  PRIMARY KEY (group_id, rx_device, rx_channel))");
        step("CREATE TABLE IF NOT EXISTS tq_1_scheduled_tasks (  id              TEXT PRIMARY KEY NOT NULL,  name     "
             "       TEXT NOT NULL,  enabled         INTEGER NOT NULL DEFAULT 1,  log_enabled     INTEGER NOT NULL "
             "DEFAULT 0,  cron            TEXT NOT NULL,  action          TEXT NOT NULL,  target_id       TEXT NOT "
             "NULL,  payload         TEXT NOT NULL DEFAULT '',  last_triggered  INTEGER NOT NULL DEFAULT 0,  "
             "created_at      INTEGER NOT NULL,  updated_at      INTEGER NOT NULL)");
        guarded("ALTER TABLE tq_1_scheduled_tasks ADD COLUMN log_enabled INTEGER NOT NULL DEFAULT 0");
        return true;
    } catch (const Poco::Exception& e) {
        dbsupport::logAt(logger_, 2, "DB initSchema failed: " + e.displayText());
    } catch (...) {
    }
    return false;
}

// The gate first, then the mutex: writers of other threads wait at the gate holding nothing.
Database::Batch::Batch(Database& db) : db_(db), sole_(db.gate_)
{
    std::lock_guard<std::recursive_mutex> lock(db_.mutex_);
    if (db_.savepointDepth_ != 0)
        return; // inside this thread's own transaction already: its writes join that one
    opened_ = db_.write("batch begin", [&] { db_.session() << "SAVEPOINT tvq_batch", now; }, true,
                        Carried::NotInExport);
    if (opened_) {
        ++db_.savepointDepth_;
        open_ = true;
    }
}

Database::Batch::~Batch()
{
    commit();
}

StoreResult Database::Batch::commit()
{
    if (!open_)
        return StoreResult::stored();
    std::lock_guard<std::recursive_mutex> lock(db_.mutex_);
    open_ = false;
    // Its writes counted as each was made.
    const StoreResult result =
        db_.write("batch commit", [&] { *db_.session_ << "RELEASE tvq_batch", now; }, true, Carried::NotInExport);
    if (!result)
        endQuietly("ROLLBACK TO tvq_batch");
    --db_.savepointDepth_;
    return result;
}

void Database::Batch::rollBack()
{
    if (!open_)
        return;
    std::lock_guard<std::recursive_mutex> lock(db_.mutex_);
    open_ = false;
    endQuietly("ROLLBACK TO tvq_batch");
    --db_.savepointDepth_;
}

// After a failure SQLite may have ended the transaction itself; then there is nothing to end.
void Database::Batch::endQuietly(const char* first)
{
    for (const char* sql : {first, "RELEASE tvq_batch"}) {
        try {
            *db_.session_ << sql, now;
        } catch (...) {
        }
    }
}

StoreResult Database::failureOf(const std::exception& e)
{
    const auto* poco = dynamic_cast<const Poco::Exception*>(&e);
    // SQLite answers a write that found no room with SQLITE_FULL; an I/O error or a file it
    // could not create may have the same cause, which only the system's error number tells.
    if (dynamic_cast<const Poco::Data::SQLite::DBLockedException*>(&e) ||
        dynamic_cast<const Poco::Data::SQLite::TableLockedException*>(&e))
        return StoreResult::busy(); // another connection held the file past the busy timeout
    bool full = dynamic_cast<const Poco::Data::SQLite::DatabaseFullException*>(&e) != nullptr;
    if (!full && (dynamic_cast<const Poco::Data::SQLite::IOErrorException*>(&e) ||
                  dynamic_cast<const Poco::Data::SQLite::CantOpenDBFileException*>(&e))) {
        try {
            const int code = sqlite3_system_errno(Poco::Data::SQLite::Utility::dbHandle(session()));
            full = code == ENOSPC || code == EDQUOT;
        } catch (...) {
        }
    }
    if (full)
        return StoreResult::diskFull();
    return StoreResult::failed(poco ? poco->displayText() : std::string(e.what()));
}

StoreResult Database::refusedAsBusy(const std::string& what)
{
    StoreResult busy = StoreResult::busy();
    dbsupport::logAt(logger_, 4, what + " failed: " + busy.reason);
    return busy;
}

} // namespace tvq

namespace tvq {

Poco::Data::Session& Database::session()
{
    if (!session_)
        throw Poco::Data::NotConnectedException("no open database connection");
    return *session_;
}

} // namespace tvq
