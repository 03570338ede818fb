#pragma once
#include "core/ValueStore.h"

#include <memory>

namespace tvq {

class Database;

// The store's persist callback that writes its changes to `db`: a removed entry is deleted,
// an added or changed one saved.
ValueStore::PersistCallback persistDataPointsTo(std::shared_ptr<Database> db);

} // namespace tvq
