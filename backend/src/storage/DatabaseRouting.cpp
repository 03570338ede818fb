// Routing groups with their subscriptions, and scheduled tasks.
#include "storage/Database.h"
#include "storage/DatabaseReadTurn.h"
#include "storage/DatabasePreparedWrite.h"
#include "storage/DatabaseSavepoint.h"
#include "storage/DatabaseSupport.h"
#include "storage/DatabaseWrite.h"

#include <Poco/Data/Statement.h>

using namespace Poco::Data::Keywords;
using Poco::Data::Statement;

namespace tvq {

// Lists the groups by name without their subscriptions: subs stays as a new RoutingGroup has it,
// and loadRoutingGroup fills it for one id. A database error part way is logged and swallowed, so
// the caller gets the rows read so far and can't tell them from a full list.
std::vector<RoutingGroup> Database::loadRoutingGroups()
{
    // Held until the method returns, so the connection stays with this thread while rows are still
    // being fetched from it.
    const ReadTurn turn(*this);
    std::vector<RoutingGroup> groups;
    dbsupport::attempt(logger_, "loadRoutingGroups", 4, [&] {
        std::string id, name, description;
        int isDefault = 0, logEnabled = 0;
        Poco::Int64 createdAt = 0, updatedAt = 0;
        Statement st(turn.session());
        st << "SELECT id,name,description,is_default,       COALESCE(log_enabled,0),created_at,updated_at FROM "
              "tq_1_routing_groups ORDER BY name",
            into(id), into(name), into(description), into(isDefault), into(logEnabled), into(createdAt),
            into(updatedAt), range(0, 1);
        // range(0, 1) makes each execute fetch at most one row into the bound locals, so the loop
        // body handles one group per pass: three groups take three fetching passes.
        while (!st.done()) {
            if (st.execute() == 0 || id.empty())
                break;
            RoutingGroup g;
            g.id = id;
            g.name = name;
            g.description = description;
            g.isDefault = isDefault != 0;
            g.logEnabled = logEnabled != 0;
            g.createdAt = createdAt;
            g.updatedAt = updatedAt;
            groups.push_back(std::move(g));
        }
    });
    return groups;
}

// Returns true when the group was found and its subscriptions were read to the end. A missing id
// and a database error both give false. In the first case out is untouched; if the second SELECT
// fails, out already holds the new header fields and perhaps some entries, so it must not be used
// after false.
bool Database::loadRoutingGroup(const std::string& id, RoutingGroup& out)
{
    const ReadTurn turn(*this);
    bool found = false;
    const bool ok = dbsupport::attempt(logger_, "loadRoutingGroup('" + id + "')", 4, [&] {
        // use() and into() keep references, so the bound values are locals declared ahead of the
        // statement and outlive it.
        std::string i = id, name, description;
        int isDefault = 0, logEnabled = 0;
        Poco::Int64 createdAt = 0, updatedAt = 0;
        Statement st(turn.session());
        st << "SELECT name,description,is_default,       COALESCE(log_enabled,0),created_at,updated_at FROM "
              "tq_1_routing_groups WHERE id=?",
            use(i), into(name), into(description), into(isDefault), into(logEnabled), into(createdAt),
            into(updatedAt), limit(1);
        // Leaving here still counts as success for attempt, since the body ended without an
        // exception. That is why found is tracked separately from ok.
        if (st.execute() == 0)
            return;
        found = true;
        out.id = id;
        out.name = name;
        out.description = description;
        out.isDefault = isDefault != 0;
        out.logEnabled = logEnabled != 0;
        out.createdAt = createdAt;
        out.updatedAt = updatedAt;
        // The caller may pass in a group that was filled before; without this the entries read
        // below would be added to the old ones.
        out.subs.clear();

        RoutingGroupSub sub;
        Statement subs(turn.session());
        subs << "SELECT kind,rx_device,rx_channel,tx_device,tx_channel FROM tq_1_routing_group_subs WHERE group_id=? "
                "ORDER BY rx_device,rx_channel",
            use(i), into(sub.kind), into(sub.rxDevice), into(sub.rxChannel), into(sub.txDevice), into(sub.txChannel),
            range(0, 1);
        while (!subs.done()) {
            if (subs.execute() == 0 || (sub.kind.empty() && sub.rxDevice.empty()))
                break;
            out.subs.push_back(sub);
        }
    });
    return ok && found;
}

// Stores the group and replaces its whole subscription list: upsert the header, delete the old
// entries, insert the given ones. The savepoint makes the three steps one unit, so a failing
// insert brings back the old header and list. Marking this group as default does not unmark
// another one; setRoutingGroupDefault does that.
StoreResult Database::saveRoutingGroup(const RoutingGroup& group)
{
    // The gate comes before the mutex. In the other order a thread waiting at the gate would hold
    // mutex_, which the thread running a batch needs for its own writes.
    const WriteGate::Share turn(&gate_);
    if (!turn)
        return refusedAsBusy("saveRoutingGroup");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return write("saveRoutingGroup", [&] {
        std::string id = group.id, name = group.name, description = group.description;
        int isDefault = group.isDefault ? 1 : 0, logEnabled = group.logEnabled ? 1 : 0;
        // An updatedAt of 0 means not set and becomes the current time; a value such as 1700000000
        // is stored as given.
        Poco::Int64 createdAt = group.createdAt, updatedAt = group.updatedAt != 0 ? group.updatedAt : nowSeconds();
        // Declared ahead of the statements so that it is destroyed after them. An exception from
        // one of them passes through its destructor, which rolls back, and then reaches write,
        // which turns it into a failed result.
        Savepoint sp(*this);
        {
            Statement st(session());
            // On an existing id the update list leaves out created_at, so the first creation time
            // stays whatever the caller passes.
            st << "INSERT INTO tq_1_routing_groups(id,name,description,is_default,log_enabled,created_at,updated_at) "
                  "VALUES(?,?,?,?,?,?,?) ON CONFLICT(id) DO UPDATE SET   name=excluded.name, "
                  "description=excluded.description,   is_default=excluded.is_default,   "
                  "log_enabled=excluded.log_enabled,   updated_at=excluded.updated_at",
                use(id), use(name), use(description), use(isDefault), use(logEnabled), use(createdAt),
                use(updatedAt), now;
        }
        {
            Statement st(session());
            // Entries absent from group.subs disappear here, and an empty list leaves the group
            // with no subscriptions.
            st << "DELETE FROM tq_1_routing_group_subs WHERE group_id=?", use(id), now;
        }
        // One statement for every entry: a group may hold a hundred thousand.
        PreparedWrite insert(session(), "INSERT INTO tq_1_routing_group_subs(group_id,kind,rx_device,rx_channel,"
                                        "tx_device,tx_channel) VALUES(?,?,?,?,?,?)");
        for (const auto& s : group.subs)
            insert.run({&id, &s.kind, &s.rxDevice, &s.rxChannel, &s.txDevice, &s.txChannel}, {});
        // Must come last: leaving the body without it undoes everything since the savepoint.
        // Inside a batch the released changes still depend on the outer transaction.
        sp.release();
    });
}

// Removes the entries and the group together or not at all. An unknown id matches no rows and is
// still reported as stored.
StoreResult Database::deleteRoutingGroup(const std::string& id)
{
    const WriteGate::Share turn(&gate_);
    if (!turn)
        return refusedAsBusy("deleteRoutingGroup");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return write("deleteRoutingGroup", [&] {
        std::string i = id;
        Savepoint sp(*this);
        {
            // Entries go before their group, so at no step do they refer to a group that is gone.
            Statement st(session());
            st << "DELETE FROM tq_1_routing_group_subs WHERE group_id=?", use(i), now;
        }
        {
            Statement st(session());
            st << "DELETE FROM tq_1_routing_groups WHERE id=?", use(i), now;
        }
        sp.release();
    });
}

// Sets or clears the default mark of one group. With flag true the mark moves: if A is the default
// and B is given, A goes to 0 and B to 1. With flag false just the given group changes, which can
// leave no default at all.
StoreResult Database::setRoutingGroupDefault(const std::string& id, bool flag)
{
    const WriteGate::Share turn(&gate_);
    if (!turn)
        return refusedAsBusy("setRoutingGroupDefault");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Lives outside the body because write reports stored even when the body returns early for an
    // unknown id.
    bool exists = false;
    const StoreResult result = write("setRoutingGroupDefault", [&] {
        std::string i = id;
        int count = 0;
        {
            // The count and the updates run under the same hold of mutex_, so another thread using
            // these methods can't delete the group in between.
            Statement st(session());
            st << "SELECT COUNT(*) FROM tq_1_routing_groups WHERE id=?", use(i), into(count), now;
        }
        // An unknown id must not clear the mark of every other group.
        if (count == 0)
            return;
        exists = true;
        // Covers both updates: if the second failed alone, the first would have left every group
        // unmarked.
        Savepoint sp(*this);
        if (flag) {
            Statement st(session());
            st << "UPDATE tq_1_routing_groups SET is_default=0", now;
        }
        int value = flag ? 1 : 0;
        Statement st(session());
        st << "UPDATE tq_1_routing_groups SET is_default=? WHERE id=?", use(value), use(i), now;
        sp.release();
    });
    // Only a write that succeeded is turned into this failure. If the count itself failed, exists
    // is false too, but the database's own reason is passed on.
    if (result && !exists)
        return StoreResult::failed("no such routing group");
    return result;
}

namespace {

// Landing place for the columns that both task loaders bind with into(). It must outlive the
// statement that writes to it. The id is left to the callers, since the single load already has
// it.
struct TaskColumns {
    std::string name, cron, action, targetId, payload;
    int enabled = 1, logEnabled = 0;
    Poco::Int64 lastTriggered = 0, createdAt = 0, updatedAt = 0;

    void fill(ScheduledTask& t) const
    {
        t.name = name;
        t.enabled = enabled != 0;
        t.logEnabled = logEnabled != 0;
        t.cron = cron;
        // The column holds the action as text; this reverses the taskActionName call made when the
        // task is saved.
        t.action = parseTaskAction(action);
        t.targetId = targetId;
        t.payload = payload;
        t.lastTriggered = lastTriggered;
        t.createdAt = createdAt;
        t.updatedAt = updatedAt;
    }
};

} // namespace

// Lists the tasks by name. As with the groups, an error is logged and the tasks read before it are
// returned.
std::vector<ScheduledTask> Database::loadScheduledTasks()
{
    const ReadTurn turn(*this);
    std::vector<ScheduledTask> tasks;
    dbsupport::attempt(logger_, "loadScheduledTasks", 4, [&] {
        std::string id;
        TaskColumns c;
        Statement st(turn.session());
        st << "SELECT id,name,enabled,COALESCE(log_enabled,0),       cron,action,target_id,payload,       "
              "last_triggered,created_at,updated_at FROM tq_1_scheduled_tasks ORDER BY name",
            into(id), into(c.name), into(c.enabled), into(c.logEnabled), into(c.cron), into(c.action),
            into(c.targetId), into(c.payload), into(c.lastTriggered), into(c.createdAt), into(c.updatedAt),
            range(0, 1);
        while (!st.done()) {
            if (st.execute() == 0 || id.empty())
                break;
            ScheduledTask t;
            t.id = id;
            // fill copies out of c, which the next execute overwrites with the following row.
            c.fill(t);
            tasks.push_back(std::move(t));
        }
    });
    return tasks;
}

// False covers both a missing task and a failed read; out is written after the row has arrived, so
// in both cases it keeps its earlier content.
bool Database::loadScheduledTask(const std::string& id, ScheduledTask& out)
{
    const ReadTurn turn(*this);
    bool found = false;
    const bool ok = dbsupport::attempt(logger_, "loadScheduledTask", 4, [&] {
        std::string i = id;
        TaskColumns c;
        Statement st(turn.session());
        st << "SELECT name,enabled,COALESCE(log_enabled,0),       cron,action,target_id,payload,       "
              "last_triggered,created_at,updated_at FROM tq_1_scheduled_tasks WHERE id=?",
            use(i), into(c.name), into(c.enabled), into(c.logEnabled), into(c.cron), into(c.action), into(c.targetId),
            into(c.payload), into(c.lastTriggered), into(c.createdAt), into(c.updatedAt), limit(1);
        if (st.execute() == 0)
            return;
        found = true;
        out.id = id;
        c.fill(out);
    });
    return ok && found;
}

// Inserts or updates a task in a single statement, so unlike a group it needs no savepoint of its
// own.
StoreResult Database::saveScheduledTask(const ScheduledTask& task)
{
    const WriteGate::Share turn(&gate_);
    if (!turn)
        return refusedAsBusy("saveScheduledTask");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return write("saveScheduledTask", [&] {
        std::string id = task.id, name = task.name, cron = task.cron, action = taskActionName(task.action),
                    targetId = task.targetId, payload = task.payload;
        int enabled = task.enabled ? 1 : 0, logEnabled = task.logEnabled ? 1 : 0;
        Poco::Int64 lastTriggered = task.lastTriggered, createdAt = task.createdAt,
                    updatedAt = task.updatedAt != 0 ? task.updatedAt : nowSeconds();
        // For an existing task the update leaves last_triggered and created_at alone. If the row
        // says 500 and an edited copy still carries 0, it stays 500, so saving an edit doesn't
        // undo what setTaskLastTriggered recorded. A new row takes both values from the task.
        Statement st(session());
        st << "INSERT INTO tq_1_scheduled_tasks(id,name,enabled,log_enabled,cron,action,target_id,payload, "
              "last_triggered,created_at,updated_at) VALUES(?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(id) DO UPDATE SET   "
              "name=excluded.name, enabled=excluded.enabled,   log_enabled=excluded.log_enabled,   "
              "cron=excluded.cron, action=excluded.action,   target_id=excluded.target_id, payload=excluded.payload,   "
              "updated_at=excluded.updated_at",
            use(id), use(name), use(enabled), use(logEnabled), use(cron), use(action), use(targetId), use(payload),
            use(lastTriggered), use(createdAt), use(updatedAt), now;
    });
}

// Deleting an id that is not there changes nothing and still counts as stored.
StoreResult Database::deleteScheduledTask(const std::string& id)
{
    const WriteGate::Share turn(&gate_);
    if (!turn)
        return refusedAsBusy("deleteScheduledTask");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return write("deleteScheduledTask", [&] {
        std::string i = id;
        Statement st(session());
        st << "DELETE FROM tq_1_scheduled_tasks WHERE id=?", use(i), now;
    }, false); // its callers log a failure
}

// Updates an existing row and inserts nothing, so a firing that ends after its task was deleted
// does not bring the task back; the result is still stored. LiveMember counts the write in
// liveWrites_ instead of writes_ and leaves configurationChanges_ as it is.
StoreResult Database::setTaskLastTriggered(const std::string& id, int64_t seconds)
{
    const WriteGate::Share turn(&gate_);
    if (!turn)
        return refusedAsBusy("setTaskLastTriggered");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return write("setTaskLastTriggered", [&] {
        std::string i = id;
        Poco::Int64 s = seconds;
        Statement st(session());
        st << "UPDATE tq_1_scheduled_tasks SET last_triggered=? WHERE id=?", use(s), use(i), now;
    }, false, Carried::LiveMember); // once per firing: a line each time would flood the log
}

} // namespace tvq

namespace tvq {

// Variant for callers that would rather get busy back than wait at the gate. The share taken here
// must live until the inner call returns, as it is what lets that call through.
StoreResult Database::setTaskLastTriggeredAtOnce(const std::string& id, int64_t seconds)
{
    const WriteGate::Share turn(&gate_, WriteGate::Share::AtOnce{});
    if (!turn)
        return StoreResult::busy();
    return setTaskLastTriggered(id, seconds); // its own share passes: this thread holds one
}

} // namespace tvq
