#include "storage/DataPointPersistence.h"

#include "storage/Database.h"

namespace tvq {

ValueStore::Persistence persistDataPointsTo(std::shared_ptr<Database> db) {
    // The gate lives in the database: the aliasing pointer keeps the database alive with it.
    std::shared_ptr<WriteGate> gate(db, &db->writeGate());
    return {[db = std::move(db)](const std::vector<ValueStore::Change>& changes) {
                return db->writeDataPointChanges(changes);
            },
            std::move(gate)};
}

} // namespace tvq
