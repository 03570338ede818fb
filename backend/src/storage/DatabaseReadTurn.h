#pragma once
// Internal to the Database implementation files.
#include "storage/Database.h"

#include <Poco/Data/Session.h>

#include <mutex>

namespace tvq {

// One read's turn at a connection. A thread that is writing (it holds a share of the gate, or
// the gate alone) reads on the writing connection, so it sees its own writes; any other thread
// reads on the reading connection without waiting at the gate, and sees what is committed: a
// batch in progress neither holds it up nor shows it rows a rollback may take back.
class Database::ReadTurn {
public:
    explicit ReadTurn(Database& db) : db_(db)
    {
        if (db_.reader_ && !db_.gate_.heldHere())
            readLock_ = std::unique_lock<std::mutex>(db_.readerMutex_);
        else
            writeLock_ = std::unique_lock<std::recursive_mutex>(db_.mutex_);
    }
    ReadTurn(const ReadTurn&) = delete;
    ReadTurn& operator=(const ReadTurn&) = delete;

    Poco::Data::Session& session() const
    {
        if (readLock_.owns_lock() && db_.reader_)
            return *db_.reader_;
        return db_.session();
    }

private:
    Database& db_;
    std::unique_lock<std::mutex> readLock_;
    std::unique_lock<std::recursive_mutex> writeLock_;
};

} // namespace tvq
