// The configuration document: every member in a fixed order.
#include "core/GlobalVars.h"
#include "core/NodeManager.h"
#include "core/OutsideJson.h"
#include "core/ValueStore.h"
#include "storage/ConfigSink.h"
#include "storage/ConfigTransfer.h"
#include "storage/Database.h"
#include "storage/ImportMutex.h"

#include <Poco/DateTimeFormatter.h>
#include <Poco/JSON/Array.h>
#include <Poco/Timestamp.h>

#include <sstream>

namespace tvq {

namespace {

using Poco::JSON::Array;
using Poco::JSON::Object;

// The flag makes POCO keep the order of insertion; without it the members would come out sorted by
// name and the document's fixed order would be lost.
Object::Ptr orderedObject()
{
    return new Object(true);
}

// The keys of the settings that travel with the configuration, in document order.
const char* const kExportedSettings[] = {"discovery.sap",      "discovery.mdns",      "discovery.dante",
                                         "discovery.livewire", "discovery.interface", "syslog.enabled"};

// Null for empty text, for text that does not parse and for JSON that is not an object, such as
// "[1]". The caller then leaves the member out, so one unreadable row does not stop the export.
Object::Ptr parsedOptions(const std::string& text)
{
    if (text.empty())
        return nullptr;
    try {
        const Poco::Dynamic::Var value = parseOutsideJson(text);
        if (value.type() == typeid(Object::Ptr))
            return value.extract<Object::Ptr>();
    } catch (...) {
    }
    return nullptr;
}

Object::Ptr dataPointObject(const DataPoint& dp, bool isRule)
{
    Object::Ptr o = orderedObject();
    o->set("id", dp.idText());
    o->set("name", dp.name);
    o->set("protocol", dp.protocol);
    o->set("ip", dp.ip);
    o->set("path", dp.path);
    o->set("value", valueText(dp.value));
    // Rules and variables share the members above and differ only in the tail, so a reader tells
    // them apart by the list they stand in, not by a member.
    if (isRule) {
        o->set("destination", dp.destination);
        o->set("mode", dp.mode);
        o->set("code", dp.code);
        o->set("active", dp.active);
        o->set("logEnabled", dp.logEnabled);
    } else {
        o->set("variable", dp.variable);
    }
    return o;
}

// Every entry of one kind in list order, copied a page at a time: large rule codes are never
// all copied at once beside the document being written.
template <typename Visit>
void forEachEntry(const ValueStore& store, ValueStore::Kind kind, const Visit& visit)
{
    constexpr std::size_t kPageEntries = 64;
    constexpr std::size_t kPageBytes = 1u << 20;
    // entriesAfter moves the cursor on; nothing else here does, and the loop ends only at an empty
    // page. The cursor therefore has to live outside the loop and start at 0.
    uint64_t cursor = 0;
    for (auto page = store.entriesAfter(kind, cursor, kPageEntries, kPageBytes); !page.empty();
         page = store.entriesAfter(kind, cursor, kPageEntries, kPageBytes))
        for (const DataPoint& dp : page)
            visit(dp);
}

} // namespace

ConfigTransfer::ConfigTransfer(std::shared_ptr<Database> database, std::shared_ptr<GlobalVars> globalVars,
                               std::shared_ptr<NodeManager> nodeManager, std::shared_ptr<ValueStore> valueStore,
                               Poco::Logger& logger, std::string dataRoot)
    : database_(std::move(database)), globalVars_(std::move(globalVars)), nodeManager_(std::move(nodeManager)),
      valueStore_(std::move(valueStore)), logger_(logger)
{
    // "data" and "data/" both lead to "data/backup"; an empty root gets no slash and gives the
    // relative "backup", not "/backup".
    if (!dataRoot.empty() && dataRoot.back() != '/')
        dataRoot += '/';
    backupFolder_ = dataRoot + "backup";
}

ConfigTransfer::~ConfigTransfer() = default;

Object::Ptr ConfigTransfer::exportConfig(bool includeSecrets)
{
    // Held until the last member is in the tree, so whoever else takes this mutex cannot get in
    // between two sections. It is recursive: a thread that already holds it may export.
    std::lock_guard<std::recursive_mutex> lock(ImportMutex::get());
    ConfigTreeSink tree;
    writeDocument(tree, includeSecrets);
    return tree.document;
}

std::size_t ConfigTransfer::exportConfigText(std::string& text, bool includeSecrets)
{
    std::ostringstream out;
    // The lock is taken in the call, not here. The caller's text is assigned only after the whole
    // export succeeded, so an exception leaves it as it was.
    const std::size_t entries = exportConfigTo(out, includeSecrets);
    text = std::move(out).str();
    return entries;
}

std::size_t ConfigTransfer::exportConfigTo(std::ostream& out, bool includeSecrets)
{
    // The lock spans all the writing to the stream, so a slow stream keeps others waiting for the
    // mutex. The count is read from the sink after finish.
    std::lock_guard<std::recursive_mutex> lock(ImportMutex::get());
    ConfigTextSink sink(out);
    writeDocument(sink, includeSecrets);
    sink.finish();
    return sink.entries();
}

// Expects the caller to hold the import mutex, as both callers do. The order of the calls on the
// sink is the order of the document, and the same walk serves the tree and the text; lists hand
// over one entry at a time, so the sink decides what stays in memory.
void ConfigTransfer::writeDocument(ConfigSink& sink, bool includeSecrets)
{
    sink.member("format", std::string("norvelcom-tolvareen-config"));
    sink.member("formatVersion", 1);
    // POCO formats a Timestamp in UTC, so the text ends in "Z", as in "14:05:09Z", whatever the
    // machine's time zone.
    sink.member("exportedAt", Poco::DateTimeFormatter::format(Poco::Timestamp(), "%Y-%m-%dT%H:%M:%S%z"));
    Object::Ptr app = orderedObject();
    app->set("name", "Tolvareen");
    app->set("version", "35.1106");
    sink.member("app", app);
    // Tells a reader why nodes lack a password: with secrets the member is written even when
    // empty, without them it is absent.
    sink.member("includesSecrets", includeSecrets);

    sink.list("nodes", [&](const ConfigSink::Add& add) {
        for (const NodeRow& row : database_->loadNodeRows()) {
            Object::Ptr o = orderedObject();
            o->set("id", row.id);
            o->set("type", row.type);
            o->set("name", row.name);
            o->set("ip", row.ip);
            o->set("port", static_cast<int>(row.port));
            if (includeSecrets)
                o->set("password", row.password);
            if (Object::Ptr options = parsedOptions(row.options))
                o->set("options", options);
            add(o);
        }
    });
    sink.list("rules", [&](const ConfigSink::Add& add) {
        forEachEntry(*valueStore_, ValueStore::Kind::Rule, [&](const DataPoint& dp) { add(dataPointObject(dp, true)); });
    });
    sink.list("variables", [&](const ConfigSink::Add& add) {
        forEachEntry(*valueStore_, ValueStore::Kind::Store,
                     [&](const DataPoint& dp) { add(dataPointObject(dp, false)); });
    });
    sink.list("scheduledTasks", [&](const ConfigSink::Add& add) {
        for (const ScheduledTask& t : database_->loadScheduledTasks()) {
            Object::Ptr o = orderedObject();
            o->set("id", t.id);
            o->set("name", t.name);
            o->set("enabled", t.enabled);
            o->set("logEnabled", t.logEnabled);
            o->set("cron", t.cron);
            o->set("action", taskActionName(t.action));
            o->set("targetId", t.targetId);
            o->set("payload", t.payload);
            add(o);
        }
    });
    sink.listWithLists("routingGroups", [&](const ConfigSink::AddWithList& add) {
        for (const RoutingGroup& listed : database_->loadRoutingGroups()) {
            RoutingGroup full;
            // The listed group stands in when loading it by id fails, so the group is still
            // exported with whatever subs the listing gave it. Both sides are lvalues, so g refers
            // to one of them without a copy.
            const RoutingGroup& g = database_->loadRoutingGroup(listed.id, full) ? full : listed;
            Object::Ptr o = orderedObject();
            o->set("id", g.id);
            o->set("name", g.name);
            o->set("description", g.description);
            o->set("isDefault", g.isDefault);
            o->set("logEnabled", g.logEnabled);
            // Captures g by reference, which lives only until this pass of the loop ends: the sink
            // has to run the callback inside add and must not keep it.
            add({o, "subs", [&g](const ConfigSink::Add& addSub) {
                     for (const RoutingGroupSub& s : g.subs) {
                         Object::Ptr so = orderedObject();
                         so->set("kind", s.kind);
                         so->set("rxDevice", s.rxDevice);
                         so->set("rxChannel", s.rxChannel);
                         so->set("txDevice", s.txDevice);
                         so->set("txChannel", s.txChannel);
                         addSub(so);
                     }
                 }});
        }
    });
    sink.list("globalVars", [&](const ConfigSink::Add& add) {
        for (std::size_t i = 0; i < GlobalVars::kSize; ++i) {
            const std::string name = globalVars_->getName(i), value = globalVars_->getValue(i);
            // A slot is skipped only when name and value are both empty; a named slot without a
            // value stays. The index goes along because of the gaps: with slots 0 and 5 in use,
            // the list has two entries, indexed 0 and 5.
            if (name.empty() && value.empty())
                continue;
            Object::Ptr o = orderedObject();
            o->set("index", static_cast<int>(i));
            o->set("name", name);
            o->set("value", value);
            add(o);
        }
    });

    Object::Ptr settings = orderedObject();
    for (const char* key : kExportedSettings) {
        const std::string value = database_->getSetting(key, "");
        // A setting never stored and one stored empty look alike here, and both are left out. The
        // "settings" member itself is written even when no key has a value.
        if (!value.empty())
            settings->set(key, value);
    }
    sink.member("settings", settings);
}

} // namespace tvq
