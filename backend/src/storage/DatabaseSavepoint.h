#pragma once
// Internal to the Database implementation files.
#include "storage/Database.h"

#include <Poco/Data/Session.h>

namespace tvq {

// A nested transaction that rolls back unless released; works inside a Batch too.
class Database::Savepoint {
public:
    explicit Savepoint(Database& db) : db_(db), name_("tvq_sp_" + std::to_string(++db.savepointDepth_))
    {
        try {
            db_.session() << "SAVEPOINT " + name_, Poco::Data::Keywords::now;
        } catch (...) {
            --db_.savepointDepth_;
            throw;
        }
    }
    ~Savepoint()
    {
        if (!done_) {
            try {
                db_.session() << "ROLLBACK TO " + name_, Poco::Data::Keywords::now;
                db_.session() << "RELEASE " + name_, Poco::Data::Keywords::now;
            } catch (...) {
            }
        }
        --db_.savepointDepth_;
    }
    void release()
    {
        db_.session() << "RELEASE " + name_, Poco::Data::Keywords::now;
        done_ = true;
    }

private:
    Database& db_;
    std::string name_;
    bool done_ = false;
};

} // namespace tvq
