#include "storage/DataPointPersistence.h"

#include "storage/Database.h"

namespace tvq {

ValueStore::PersistWriter persistDataPointsTo(std::shared_ptr<Database> db) {
    return [db = std::move(db)](const std::vector<ValueStore::Change>& changes) {
        return db->writeDataPointChanges(changes);
    };
}

} // namespace tvq
