#pragma once
// Internal to the Database implementation files.
#include "storage/Database.h"

#include <Poco/Data/SQLite/Utility.h>
#include <Poco/Data/Session.h>

#include <sqlite3.h>

#include <string>

namespace tvq {

// The data point upsert, prepared once on the connection and reused for every row (a
// large import writes two rows per entry). Errors are raised as the same POCO exceptions
// the connector raises, so failures read alike in the log.
struct Database::DataPointWriter {
    explicit DataPointWriter(Poco::Data::Session& session) : db_(Poco::Data::SQLite::Utility::dbHandle(session))
    {
        static const char* const sql =
            "INSERT INTO tq_1_datapoints(id,kind,name,protocol,ip,path,value,variable,destination,mode,code,active,"
            "log_enabled) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(id) DO UPDATE SET   kind=excluded.kind, "
            "name=excluded.name,   protocol=excluded.protocol, ip=excluded.ip,   path=excluded.path, "
            "value=excluded.value,   variable=excluded.variable,   destination=excluded.destination,   "
            "mode=excluded.mode, code=excluded.code,   active=excluded.active,   log_enabled=excluded.log_enabled";
        const int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr);
        if (rc != SQLITE_OK)
            Poco::Data::SQLite::Utility::throwException(db_, rc);
    }
    ~DataPointWriter() { sqlite3_finalize(stmt_); }
    DataPointWriter(const DataPointWriter&) = delete;
    DataPointWriter& operator=(const DataPointWriter&) = delete;

    // Texts in column order (11), then the two flags.
    void write(const std::string* const (&texts)[11], int active, int logEnabled)
    {
        sqlite3_reset(stmt_);
        for (int i = 0; i < 11; ++i)
            sqlite3_bind_text(stmt_, i + 1, texts[i]->data(), static_cast<int>(texts[i]->size()), SQLITE_STATIC);
        sqlite3_bind_int(stmt_, 12, active);
        sqlite3_bind_int(stmt_, 13, logEnabled);
        const int rc = sqlite3_step(stmt_);
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        if (rc != SQLITE_DONE)
            Poco::Data::SQLite::Utility::throwException(db_, rc);
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace tvq
