#pragma once
// Internal to the Database implementation files.
#include "storage/Database.h"

#include <Poco/Data/SQLite/Utility.h>
#include <Poco/Data/Session.h>

#include <sqlite3.h>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace tvq {

// A write statement prepared once on the connection and reused for every row (a large
// import writes one row per node and two per entry). Errors are raised as the same POCO
// exceptions the connector raises, so failures read alike in the log.
class Database::PreparedWrite {
public:
    PreparedWrite(Poco::Data::Session& session, const char* sql)
        : db_(Poco::Data::SQLite::Utility::dbHandle(session))
    {
        const int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr);
        if (rc != SQLITE_OK)
            Poco::Data::SQLite::Utility::throwException(db_, rc);
    }
    ~PreparedWrite() { sqlite3_finalize(stmt_); }
    PreparedWrite(const PreparedWrite&) = delete;
    PreparedWrite& operator=(const PreparedWrite&) = delete;

    // Texts bind to the first parameters, numbers to those after them; runs the statement once.
    void run(std::initializer_list<const std::string*> texts, std::initializer_list<int64_t> numbers)
    {
        sqlite3_reset(stmt_);
        int at = 0;
        for (const std::string* text : texts) {
            ++at;
            sqlite3_bind_text(stmt_, at, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
        }
        for (const int64_t number : numbers)
            sqlite3_bind_int64(stmt_, ++at, number);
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
