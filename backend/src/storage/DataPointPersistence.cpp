#include "storage/DataPointPersistence.h"

#include "storage/Database.h"

namespace tvq {

ValueStore::PersistCallback persistDataPointsTo(std::shared_ptr<Database> db) {
    return [db = std::move(db)](ValueStore::Event event, ValueStore::Kind kind, const DataPoint& dp) {
        if (event == ValueStore::Event::Removed)
            db->deleteDataPoint(kind, dp.idText());
        else
            db->saveDataPoint(kind, dp);
    };
}

} // namespace tvq
