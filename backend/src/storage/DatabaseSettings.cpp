// Settings and log rows.
#include "storage/Database.h"
#include "storage/DatabaseReadTurn.h"
#include "storage/DatabaseSupport.h"
#include "storage/DatabaseWrite.h"

#include <Poco/Data/Statement.h>

using namespace Poco::Data::Keywords;
using Poco::Data::Statement;

namespace tvq {

// Gives the fallback both when the key is missing and when the read fails, so callers can't tell
// the two apart; a failure does reach the log.
std::string Database::getSetting(const std::string& key, const std::string& fallback)
{
    const ReadTurn turn(*this);
    std::string k = key, value;
    // The row count separates a stored empty text, which is returned as it is, from a missing key,
    // which gives the fallback.
    std::size_t rows = 0;
    const bool ok = dbsupport::attempt(logger_, "getSetting('" + key + "')", 4, [&] {
        Statement st(turn.session());
        st << "SELECT value FROM tq_1_settings WHERE key=?", use(k), into(value), limit(1);
        rows = st.execute();
    });
    return ok && rows > 0 ? value : fallback;
}

StoreResult Database::setSetting(const std::string& key, const std::string& value)
{
    const WriteGate::Share turn(&gate_);
    if (!turn)
        return refusedAsBusy("setSetting");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The label used in error messages names the key but leaves out the value.
    return write("setSetting('" + key + "')", [&] {
        std::string k = key, v = value;
        Statement st(session());
        st << "INSERT INTO tq_1_settings(key,value) VALUES(?,?) ON CONFLICT(key) DO UPDATE SET value=excluded.value",
            use(k), use(v), now;
    });
}

// Returns at most limitCount rows, highest id first. After an error the rows read so far are
// returned.
std::vector<LogRow> Database::recentLogs(unsigned limitCount)
{
    const ReadTurn turn(*this);
    std::vector<LogRow> rows;
    dbsupport::attempt(logger_, "recentLogs", 3, [&] {
        // Clamped before the cast: 4294967295 would otherwise turn into -1, while here it becomes
        // 2147483647.
        int max = static_cast<int>(limitCount > 0x7fffffffu ? 0x7fffffffu : limitCount);
        LogRow row;
        Poco::Int64 id = 0, ts = 0;
        Statement st(turn.session());
        st << "SELECT id, ts, source, level, message FROM logs ORDER BY id DESC LIMIT ?", use(max), into(id),
            into(ts), into(row.source), into(row.level), into(row.message), range(0, 1);
        while (!st.done()) {
            if (st.execute() == 0)
                break;
            if (id == 0)
                continue;
            row.id = id;
            row.ts = ts;
            // Pushed as a copy, because row stays bound to the statement and receives the next log
            // line.
            rows.push_back(row);
        }
    });
    return rows;
}

} // namespace tvq
