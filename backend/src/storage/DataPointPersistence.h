#pragma once
#include "core/ValueStore.h"

#include <memory>

namespace tvq {

class Database;

// The store's persist writer that writes each edit's changes to `db` in one transaction: a
// removed entry is deleted, an added or changed one saved. With it the database's write gate,
// so that the store's edits wait for another thread's batch before they change anything.
ValueStore::Persistence persistDataPointsTo(std::shared_ptr<Database> db);

} // namespace tvq
