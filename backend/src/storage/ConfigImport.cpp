// Applies a validated configuration document entry by entry, after a safety copy.
#include "core/GlobalVars.h"
#include "core/NodeManager.h"
#include "core/ValueStore.h"
#include "storage/ConfigSource.h"
#include "storage/ConfigTransfer.h"
#include "storage/Database.h"
#include "storage/ImportCutoff.h"
#include "storage/ImportMutex.h"
#include "storage/ImportTakeBack.h"

#include <Poco/JSON/Array.h>
#include <Poco/Message.h>
#include <Poco/Timestamp.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

namespace tvq {

namespace {

using Poco::JSON::Array;
using Poco::JSON::Object;

Object::Ptr failure(const std::string& phase, const std::string& error)
{
    Object::Ptr o = new Object(true);
    o->set("ok", false);
    o->set("phase", phase);
    o->set("error", error);
    return o;
}

Object::Ptr sectionCounters()
{
    Object::Ptr o = new Object(true);
    o->set("added", 0);
    o->set("updated", 0);
    o->set("unchanged", 0);
    o->set("skipped", 0);
    return o;
}

void bump(Object::Ptr counters, const std::string& key)
{
    counters->set(key, counters->getValue<int>(key) + 1);
}

int64_t nowSeconds()
{
    return Poco::Timestamp().epochMicroseconds() / 1000000;
}

bool sameSubs(std::vector<RoutingGroupSub> a, std::vector<RoutingGroupSub> b)
{
    if (a.size() != b.size())
        return false;
    auto key = [](const RoutingGroupSub& s) {
        return std::tie(s.kind, s.rxDevice, s.rxChannel, s.txDevice, s.txChannel);
    };
    auto less = [&](const RoutingGroupSub& x, const RoutingGroupSub& y) { return key(x) < key(y); };
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    return a == b;
}

// The service stops before the import stores: nothing of it is stored.
Object::Ptr refusedAtStop(StoreResult* storedOut)
{
    if (storedOut)
        *storedOut = StoreResult::stopping();
    return failure("store", "the configuration was not stored: " + StoreResult::stopping().reason +
                                " - the configuration is as before the import");
}

} // namespace

// Counters and the skipped list of one import.
struct ConfigTransfer::ImportRun {
    Poco::Logger& logger;
    Object::Ptr nodes = sectionCounters();
    Object::Ptr variables = sectionCounters();
    Object::Ptr rules = sectionCounters();
    Object::Ptr scheduledTasks = sectionCounters();
    Object::Ptr routingGroups = sectionCounters();
    Array::Ptr skipped = new Array;
    Array::Ptr warnings = new Array;
    int removedInPlace = 0; // entries removed by an append (a changed source that was then refused)
    StoreResult stored;     // the first write the database did not take; the import stops there

    // Whether the write was stored (and every one before it). Past the stop's cutoff nothing
    // more is: the import ends there and all of it is rolled back.
    bool keep(const StoreResult& result)
    {
        stored &= result;
        if (stored.ok() && ImportCutoff::passed())
            stored = StoreResult::stopping();
        return stored.ok();
    }

    void log(int priority, const std::string& text)
    {
        try {
            const auto prio = static_cast<Poco::Message::Priority>(priority);
            if (logger.is(prio))
                logger.log(Poco::Message(logger.name(), text, prio));
        } catch (...) {
        }
    }

    void skip(Object::Ptr counters, const std::string& section, const std::string& id,
              const std::string& name, const std::string& reason)
    {
        Object::Ptr o = new Object(true);
        o->set("section", section);
        o->set("id", id);
        o->set("name", name);
        o->set("reason", reason);
        skipped->add(o);
        bump(counters, "skipped");
        log(Poco::Message::PRIO_WARNING,
            "config import: skipped " + section + " " + (name.empty() ? id : name) + ": " + reason);
    }

    int changes() const
    {
        int n = removedInPlace;
        for (const Object::Ptr& c : {nodes, variables, rules, scheduledTasks, routingGroups})
            n += c->getValue<int>("added") + c->getValue<int>("updated");
        return n;
    }
};

// The bound of the number of nodes, asked before anything is applied: new ids are added, and
// a replace first removes the registered nodes that the document leaves out.
std::string ConfigTransfer::nodeBoundRefusal(const ImportDocument& doc, ImportMode mode,
                                             NodeManager::RoomHold& room) const
{
    std::set<std::string> inDocument;
    std::size_t adding = 0;
    for (const NodeEntry& e : doc.nodes)
        if (inDocument.insert(e.id).second && !nodeManager_->getNode(e.id))
            ++adding;
    std::vector<std::string> leaving;
    if (mode == ImportMode::Replace)
        for (const std::string& id : nodeManager_->nodeIds())
            if (inDocument.count(id) == 0)
                leaving.push_back(id);
    return nodeManager_->holdRoomToAdd(adding, room, leaving);
}

Object::Ptr ConfigTransfer::importConfig(Object::Ptr document, ImportMode mode)
{
    if (!document)
        return failure("validate", "no configuration document");
    return importConfigFrom(std::make_unique<PocoConfigSource>(std::move(document)), mode);
}

Object::Ptr ConfigTransfer::importConfigFrom(std::unique_ptr<ConfigSource> source, ImportMode mode,
                                             StoreResult* storedOut,
                                             const std::function<std::optional<StoreHold>()>& holdWhileStoring)
{
    std::lock_guard<std::recursive_mutex> lock(ImportMutex::get());

    if (!source)
        return failure("validate", "no configuration document");

    ImportDocument doc;
    ValidationErrors errors;
    if (!validateDocument(*source, doc, errors)) {
        Object::Ptr f = failure("validate", errors.messages.empty() ? std::string("the configuration file is not valid")
                                                                    : errors.messages.front());
        Array::Ptr list = new Array;
        for (const std::string& m : errors.messages)
            list->add(m);
        f->set("errors", list);
        if (errors.overflow)
            f->set("moreErrors", true);
        return f;
    }
    source.reset(); // everything needed is in doc now
    if (mode == ImportMode::Replace && doc.entryCount() == 0)
        return failure("validate",
                       "the file contains no configuration items - refusing to replace the whole configuration with "
                       "nothing");

    // The service stops: an import that has not begun to store stores nothing, nor takes a safety copy.
    if (ImportCutoff::set())
        return refusedAtStop(storedOut);

    NodeManager::RoomHold room;
    if (const std::string refusal = nodeBoundRefusal(doc, mode, room); !refusal.empty())
        return failure("validate", refusal);

    ImportRun run{logger_};

    // Safety copy of the current configuration. One taken again replaces the one before; a
    // refused import leaves no copy of its own behind.
    std::string backupPath;
    const auto dropBackup = [&] {
        if (!backupPath.empty()) {
            std::error_code ec;
            std::filesystem::remove(backupPath, ec);
        }
    };
    const auto safetyCopyFailure = [&]() -> Object::Ptr {
        std::string path, error;
        bool diskFull = false;
        if (!takeSafetyCopy(path, error, diskFull)) {
            if (diskFull && storedOut)
                *storedOut = StoreResult::diskFull();
            dropBackup();
            return failure("backup", error);
        }
        dropBackup();
        backupPath = path;
        if (!path.empty())
            run.log(Poco::Message::PRIO_INFORMATION, "config import: safety copy written to " + path);
        return nullptr;
    };
    // Read before the copy begins: a change stored while it is taken may be missing from it.
    const uint64_t changesBeforeCopy = database_->configurationChanges();
    if (Object::Ptr f = safetyCopyFailure())
        return f;

    for (const std::string& w : doc.warnings)
        run.warnings->add(w);

    // Everything above only read or prepared: other writers are held off from here on, until the
    // store below has ended (declared before the batch, so it is let go after the gate).
    // What the store would ask of devices is asked once it has ended and let everything go.
    ValueStore::DeviceCallsAfter deviceCalls(*valueStore_);
    // What a take-back would need (one step per entry) is let go once the holds below are.
    ImportTakeBack takeBack;
    const std::optional<StoreHold> held = holdWhileStoring ? holdWhileStoring() : StoreHold();
    if (!held) {
        // Refused its holds (the service stops): nothing is stored, and no copy of its own stays.
        dropBackup();
        return refusedAtStop(storedOut);
    }

    // One transaction for all database writes of this import, which holds the database's write
    // gate alone until the import has ended (taken back included): another caller's write waits
    // for it, and is then stored on its own, so a rollback here touches only the import's rows.
    Database::Batch batch(*database_);
    // A write the database did not take ends the import: its writes are rolled back, and what
    // it changed in the running service is taken back, so both are as before the import.
    const auto notStored = [&] {
        batch.rollBack();
        takeBack.run(*nodeManager_, *valueStore_, *globalVars_, logger_);
        if (storedOut)
            *storedOut = run.stored;
        run.log(Poco::Message::PRIO_ERROR, "config import: not stored: " + run.stored.reason);
        return failure("store", "the configuration was not stored: " + run.stored.reason +
                                    " - the configuration is as before the import");
    };
    if (!run.keep(batch.opened()))
        return notStored();
    // Every change answered before the holds is stored now, and no other can come until the
    // import ends: a copy that may lack one is taken again, so restoring it undoes none of them.
    if (database_->configurationChanges() != changesBeforeCopy)
        if (Object::Ptr f = safetyCopyFailure())
            return f;

    // The stored nodes, read before anything is removed: an entry without a password keeps
    // the one its node already has, and a node the import removes or changes can be put back.
    std::map<std::string, NodeRow> rowsBefore;
    for (NodeRow& row : database_->loadNodeRows())
        rowsBefore.emplace(row.id, std::move(row));

    Object::Ptr removed;
    if (mode == ImportMode::Replace) {
        int nodes = 0, rules = 0, variables = 0, tasks = 0, groups = 0, vars = 0;
        for (const std::string& id : nodeManager_->nodeIds()) {
            if (!run.keep(database_->deleteNode(id)))
                return notStored();
            if (nodeManager_->removeNode(id)) {
                ++nodes;
                if (const auto row = rowsBefore.find(id); row != rowsBefore.end())
                    takeBack.nodeRemoved(row->second);
            }
        }
        for (const NodeRow& row : database_->loadNodeRows())
            if (!run.keep(database_->deleteNode(row.id)))
                return notStored();
        StoreResult removal;
        // Removing a rule or store entry may remove its source's subscribe entry with it.
        takeBack.entriesRemoved(ValueStore::Kind::Subscribe, valueStore_->subscribes());
        for (const DataPoint& dp : valueStore_->rules())
            if (valueStore_->remove(ValueStore::Kind::Rule, dp.idText(), nullptr, &removal)) {
                ++rules;
                takeBack.entriesRemoved(ValueStore::Kind::Rule, {dp});
            } else if (!run.keep(removal))
                return notStored();
        for (const DataPoint& dp : valueStore_->stores()) {
            std::string error;
            if (valueStore_->remove(ValueStore::Kind::Store, dp.idText(), &error, &removal)) {
                ++variables;
                takeBack.entriesRemoved(ValueStore::Kind::Store, {dp});
            } else if (!run.keep(removal))
                return notStored();
            else
                run.warnings->add("variable " + dp.variable + " could not be removed: " + error);
        }
        for (const DataPoint& dp : valueStore_->subscribes())
            if (!valueStore_->remove(ValueStore::Kind::Subscribe, dp.idText(), nullptr, &removal) &&
                !run.keep(removal))
                return notStored();
        for (const ScheduledTask& t : database_->loadScheduledTasks())
            if (run.keep(database_->deleteScheduledTask(t.id)))
                ++tasks;
            else
                return notStored();
        for (const RoutingGroup& g : database_->loadRoutingGroups())
            if (run.keep(database_->deleteRoutingGroup(g.id)))
                ++groups;
            else
                return notStored();
        for (std::size_t i = 0; i < GlobalVars::kSize; ++i) {
            // The value a person set is what the database holds, and what a take-back restores.
            const std::string edited = globalVars_->getEditedValue(i);
            if (globalVars_->getName(i).empty() && globalVars_->getValue(i).empty() && edited.empty())
                continue;
            if (!run.keep(database_->saveGlobalVar(static_cast<unsigned>(i), "", "")))
                return notStored();
            takeBack.globalVarSet(i, globalVars_->getName(i), edited, "", "");
            globalVars_->setValue(i, "");
            globalVars_->setName(i, "");
            ++vars;
        }
        removed = new Object(true);
        removed->set("nodes", nodes);
        removed->set("rules", rules);
        removed->set("variables", variables);
        removed->set("scheduledTasks", tasks);
        removed->set("routingGroups", groups);
        removed->set("globalVars", vars);
    }

    // Nodes.
    std::map<std::string, NodeRow> rows;
    for (NodeRow& row : database_->loadNodeRows())
        rows.emplace(row.id, std::move(row));
    // Asking the factory builds a probe node (for some kinds with a socket); a document
    // names only a few kinds, so each is asked once.
    std::map<std::string, bool> knownTypes;
    auto isKnownType = [&](const std::string& type) {
        auto it = knownTypes.find(type);
        if (it == knownTypes.end()) it = knownTypes.emplace(type, nodeManager_->isKnownType(type)).first;
        return it->second;
    };
    for (const NodeEntry& e : doc.nodes) {
        std::string reason;
        std::string normalized, optionsError;
        std::string password = e.password;
        if (!e.hasPassword) {
            auto it = rowsBefore.find(e.id);
            password = it != rowsBefore.end() ? it->second.password : std::string();
        }
        if (!isKnownType(e.type)) {
            reason = "unknown node type '" + e.type + "'";
        } else if (!nodeManager_->validateNodeOptions(e.type, e.options, normalized, optionsError)) {
            reason = optionsError;
        } else if (NodeManager::NodePtr existing = nodeManager_->getNode(e.id)) {
            const std::string existingType = existing->type();
            if (existingType != e.type) {
                reason = "the id belongs to an existing node of another type (" + existingType + ")";
            } else {
                auto it = rows.find(e.id);
                if (it != rows.end() && it->second.type == e.type && it->second.name == e.name &&
                    it->second.ip == e.ip && it->second.port == e.port && it->second.password == password &&
                    it->second.options == normalized) {
                    bump(run.nodes, "unchanged");
                } else if (nodeManager_->updateNode(e.id, e.name, e.ip, e.port, password, normalized)) {
                    if (it != rows.end())
                        takeBack.nodeUpdated(it->second);
                    if (!run.keep(database_->updateNode(e.id, e.name, e.ip, e.port, password, normalized)))
                        return notStored();
                    bump(run.nodes, "updated");
                } else {
                    reason = "the node could not be updated";
                }
            }
        } else if (nodeManager_->addNodeWithId(e.id, e.type, e.name, e.ip, e.port, password, normalized)) {
            // A row left by a node that is not running is taken over.
            const bool hasRow = rows.count(e.id) != 0;
            takeBack.nodeAdded(e.id);
            if (!run.keep(hasRow ? database_->updateNode(e.id, e.name, e.ip, e.port, password, normalized)
                                 : database_->saveNode(e.id, e.type, e.name, e.ip, e.port, password, normalized)))
                return notStored();
            bump(run.nodes, "added");
        } else {
            reason = "the node could not be created";
        }
        if (!reason.empty())
            run.skip(run.nodes, "nodes", e.id, e.name, reason);
    }

    // Variables, then rules.
    // Each entry's texts are let go once it is handled, and a list once it is done: the store
    // grows by as much as the checked document would otherwise keep until the end.
    auto importEntries = [&](std::vector<DataPointEntry>& list, ValueStore::Kind kind,
                             Object::Ptr counters, const std::string& section) {
        for (DataPointEntry& e : list) {
            DataPoint before;
            const bool existed = valueStore_->find(kind, e.id, before);
            std::string error;
            StoreResult entryStored;
            ValueStore::ImportUndo undo;
            const ValueStore::ImportResult result = valueStore_->importEntry(kind, e, &error, &entryStored, &undo);
            takeBack.entryImported(std::move(undo));
            if (!run.keep(entryStored))
                return false;
            switch (result) {
            case ValueStore::ImportResult::Added: bump(counters, "added"); break;
            case ValueStore::ImportResult::Updated: bump(counters, "updated"); break;
            case ValueStore::ImportResult::Unchanged: bump(counters, "unchanged"); break;
            default: {
                DataPoint after;
                if (existed && !valueStore_->find(kind, e.id, after))
                    ++run.removedInPlace;
                run.skip(counters, section, e.id, e.name.empty() ? e.variable : e.name, error);
            }
            }
            std::destroy_at(&e);
            std::construct_at(&e);
        }
        std::vector<DataPointEntry>().swap(list);
        return true;
    };
    const std::size_t variablesInFile = doc.variables.size();
    const std::size_t rulesInFile = doc.rules.size();
    if (!importEntries(doc.variables, ValueStore::Kind::Store, run.variables, "variables") ||
        !importEntries(doc.rules, ValueStore::Kind::Rule, run.rules, "rules"))
        return notStored();

    // Scheduled tasks.
    for (ScheduledTask task : doc.scheduledTasks) {
        ScheduledTask stored;
        const bool exists = database_->loadScheduledTask(task.id, stored);
        if (exists && stored.name == task.name && stored.enabled == task.enabled &&
            stored.logEnabled == task.logEnabled && stored.cron == task.cron && stored.action == task.action &&
            stored.targetId == task.targetId && stored.payload == task.payload) {
            bump(run.scheduledTasks, "unchanged");
            continue;
        }
        const int64_t now = nowSeconds();
        task.lastTriggered = exists ? stored.lastTriggered : 0;
        task.createdAt = exists ? stored.createdAt : now;
        task.updatedAt = now;
        if (!run.keep(database_->saveScheduledTask(task)))
            return notStored();
        bump(run.scheduledTasks, exists ? "updated" : "added");
    }

    // Routing groups.
    for (RoutingGroup group : doc.routingGroups) {
        RoutingGroup stored;
        const bool exists = database_->loadRoutingGroup(group.id, stored);
        if (exists && stored.name == group.name && stored.description == group.description &&
            stored.isDefault == group.isDefault && stored.logEnabled == group.logEnabled &&
            sameSubs(stored.subs, group.subs)) {
            bump(run.routingGroups, "unchanged");
            continue;
        }
        const int64_t now = nowSeconds();
        group.createdAt = exists ? stored.createdAt : now;
        group.updatedAt = now;
        if (!run.keep(database_->saveRoutingGroup(group)) ||
            (group.isDefault && !run.keep(database_->setRoutingGroupDefault(group.id, true))))
            return notStored();
        bump(run.routingGroups, exists ? "updated" : "added");
    }

    // Global variables.
    int varsSet = 0;
    for (const GlobalVarEntry& v : doc.globalVars) {
        const auto index = static_cast<std::size_t>(v.index);
        // A script may have written the live value since a person set it: the import stores
        // its value unless both are already the import's.
        const std::string edited = globalVars_->getEditedValue(index);
        if (globalVars_->getName(index) == v.name && edited == v.value && globalVars_->getValue(index) == v.value)
            continue;
        if (!run.keep(database_->saveGlobalVar(static_cast<unsigned>(v.index), v.name, v.value)))
            return notStored();
        takeBack.globalVarSet(index, globalVars_->getName(index), edited, v.name, v.value);
        globalVars_->setValue(index, v.value);
        globalVars_->setName(index, v.name);
        ++varsSet;
    }

    // Settings.
    int settingsSet = 0;
    for (const auto& [key, value] : doc.settings) {
        if (database_->getSetting(key, "") == value)
            continue;
        if (!run.keep(database_->setSetting(key, value)))
            return notStored();
        ++settingsSet;
    }
    // The cutoff is looked at before the commit, never after it: a commit that began ends.
    if (!run.keep(StoreResult::stored()))
        return notStored();
    run.stored &= batch.commit();
    if (!run.stored.ok())
        return notStored();
    if (settingsSet > 0)
        run.warnings->add(std::string("the settings (discovery, syslog) take effect at the next service start"));

    const int changes = settingsSet + varsSet + run.changes();
    if (!backupPath.empty() && mode == ImportMode::Append && changes == 0) {
        std::error_code ec;
        if (std::filesystem::remove(backupPath, ec) && !ec) {
            backupPath.clear();
            run.log(Poco::Message::PRIO_INFORMATION, "config import: nothing changed, safety copy removed again");
        }
    }

    Object::Ptr report = new Object(true);
    report->set("ok", true);
    report->set("mode", importModeName(mode));
    if (!backupPath.empty())
        report->set("backup", backupPath);
    if (removed)
        report->set("removed", removed);
    report->set("nodes", run.nodes);
    report->set("variables", run.variables);
    report->set("rules", run.rules);
    report->set("scheduledTasks", run.scheduledTasks);
    report->set("routingGroups", run.routingGroups);
    Object::Ptr globalVarsSet = new Object(true);
    globalVarsSet->set("set", varsSet);
    report->set("globalVars", globalVarsSet);
    Object::Ptr settingsWritten = new Object(true);
    settingsWritten->set("set", settingsSet);
    report->set("settings", settingsWritten);
    report->set("skipped", run.skipped);
    report->set("warnings", run.warnings);

    run.log(Poco::Message::PRIO_INFORMATION,
            std::string("config import (") + importModeName(mode) + "): " + std::to_string(doc.nodes.size()) +
                " nodes, " + std::to_string(rulesInFile) + " rules, " + std::to_string(variablesInFile) +
                " variables in the file; " + std::to_string(run.skipped->size()) + " skipped");
    return report;
}

} // namespace tvq
