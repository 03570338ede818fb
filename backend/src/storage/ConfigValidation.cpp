// Member-by-member check of a configuration document before anything is imported.
#include "automation/CronMatch.h"
#include "core/InputChecks.h"
#include "storage/ConfigSource.h"
#include "storage/ConfigTransfer.h"
#include "storage/DocumentReaders.h"

#include <functional>
#include <set>
#include <type_traits>
#include <sstream>

namespace tvq {

namespace {

using Poco::JSON::Array;
using Poco::JSON::Object;

// The "format" member must equal this text exactly, otherwise validateDocument stops before it
// reads any list.
const char* const kFormat = "norvelcom-tolvareen-config";
// Highest format version accepted: a document with version 1 passes, one with version 2 is refused
// with a message before its lists are read.
constexpr int64_t kFormatVersion = 1;

// Gives messages a position in the document, counted from zero: section "nodes" with index 3
// becomes "nodes[3]".
std::string entryPath(const std::string& section, std::size_t index)
{
    return section + "[" + std::to_string(index) + "]";
}

// Runs check on every element of a section that is an object; other elements get
// "<path>: must be an object". False ends the whole validation. reserve hears the
// length of the list first.
template <class Reserve, class Check>
bool forEachEntry(const ConfigSource& source, const std::string& section, ValidationErrors& errors, Reserve&& reserve,
                  Check&& check)
{
    // The two branches only settle the length. Where list() answers, the length is checked before
    // any entry is converted; otherwise the list is looked up among the plain members.
    std::size_t count = 0;
    if (source.list(section, count)) {
        if (!checkListLength(section, count, errors))
            return false;
    } else {
        Array::Ptr list;
        if (!readListMember(source.members(), section, list, errors))
            return false;
        // A list that is absent is no error: the section just yields no entries, and reserve is
        // not called.
        if (!list)
            return true;
        count = list->size();
    }
    // Called only once the length has been accepted, so a refused list never causes an allocation
    // of its claimed size.
    reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string path = entryPath(section, i);
        // Entries come from the source in both cases, even when the length was read from
        // members(), so one entry at a time is held as a POCO object.
        Object::Ptr entry = source.entry(section, i);
        if (!entry) {
            errors.add(path + ": must be an object");
            continue;
        }
        // Decided at compile time: a check that takes a third argument also gets the entry's
        // index. The routing groups need it to ask the source for the items of that same entry.
        if constexpr (std::is_invocable_v<Check, const Object&, const std::string&, std::size_t>)
            check(*entry, path, i);
        else
            check(*entry, path);
    }
    // True even when entries were refused. Their messages stay in errors, and the later sections
    // are still checked, so one run reports problems from the whole document.
    return true;
}

// Claims the id as a side effect, so callers run it last, after the entry's other checks. A
// refused entry then does not block a later valid one with the same id; of two valid entries with
// id "a", the first is kept and the second reported.
bool acceptId(std::set<std::string>& ids, const std::string& id, const std::string& path, ValidationErrors& errors)
{
    if (!ids.insert(id).second) {
        errors.add(path + ": the id " + id + " appears twice");
        return false;
    }
    return true;
}

// Brings the options to the one text form the node entry stores. An object is printed as compact
// JSON, a string is taken as it stands without being parsed here, and absent or null gives empty
// text.
bool readNodeOptions(const Object& entry, const std::string& path, std::string& out, ValidationErrors& errors)
{
    out.clear();
    if (!entry.has("options") || entry.get("options").isEmpty())
        return true;
    const Poco::Dynamic::Var value = entry.get("options");
    if (value.type() == typeid(Object::Ptr)) {
        std::ostringstream text;
        value.extract<Object::Ptr>()->stringify(text, 0);
        out = text.str();
    } else if (value.isString()) {
        out = value.extract<std::string>();
    } else {
        errors.add(path + ": \"options\" must be an object");
        return false;
    }
    // An empty object means the same as no options, so both end up as empty text.
    if (out == "{}")
        out.clear();
    return true;
}

// Adds the node to doc only when every check passed; a refused node leaves nothing but its
// messages.
void readNode(const Object& entry, const std::string& path, ImportDocument& doc, std::set<std::string>& ids,
              ValidationErrors& errors)
{
    NodeEntry node;
    int64_t port = 0;
    bool ok = readIdMember(entry, path, "id", node.id, errors);
    // The read stands before "&& ok" on purpose: it runs even after an earlier member failed, so
    // one pass reports every bad member. With the operands swapped, the first failure would hide
    // the rest.
    ok = readTextMember(entry, path, "type", true, node.type, errors) && ok;
    ok = readRuledText(entry, path, kNodeRules, "name", node.name, errors) && ok;
    ok = readRuledText(entry, path, kNodeRules, "ip", node.ip, errors) && ok;
    ok = readRuledText(entry, path, kNodeRules, "password", node.password, errors) && ok;
    // Keeps "no password given" apart from "password is empty": an absent or null member gives
    // false, while "" gives true although node.password is empty in both cases.
    node.hasPassword = entry.has("password") && !entry.get("password").isEmpty();
    ok = readIntegerMember(entry, path, "port", kMinPort, kMaxPort, 0, port, errors) && ok;
    node.port = static_cast<uint16_t>(port);
    ok = readNodeOptions(entry, path, node.options, errors) && ok;
    // Here ok comes first, so the check over the whole entry runs only when each member was read
    // without a message.
    ok = ok && checkEntryTexts(entry, path, kNodeRules, errors);
    if (ok && acceptId(ids, node.id, path, errors))
        doc.nodes.push_back(std::move(node));
}

// Problems with members, the action or the id refuse the task; a cron that never fires only adds a
// warning, and the task is still imported.
void readTask(const Object& entry, const std::string& path, ImportDocument& doc, std::set<std::string>& ids,
              ValidationErrors& errors)
{
    ScheduledTask task;
    std::string action;
    bool ok = readIdMember(entry, path, "id", task.id, errors);
    ok = readRuledText(entry, path, kTaskRules, "name", task.name, errors) && ok;
    ok = readRuledText(entry, path, kTaskRules, "cron", task.cron, errors) && ok;
    ok = readRuledText(entry, path, kTaskRules, "targetId", task.targetId, errors) && ok;
    ok = readRuledText(entry, path, kTaskRules, "payload", task.payload, errors) && ok;
    ok = readRuledText(entry, path, kTaskRules, "action", action, errors) && ok;
    ok = readBoolMember(entry, path, "enabled", true, task.enabled, errors) && ok;
    ok = readBoolMember(entry, path, "logEnabled", false, task.logEnabled, errors) && ok;
    if (!ok || !checkEntryTexts(entry, path, kTaskRules, errors))
        return;
    // Unknown names are stopped before parseTaskAction sees them. An empty action is let through
    // and left to that function to interpret.
    if (!action.empty() && action != "routing-group" && action != "rule-destination") {
        errors.add(path + ": unknown action \"" + action + "\"");
        return;
    }
    task.action = parseTaskAction(action);
    // Comes before the cron warnings, so a task refused for its duplicate id is reported once, as
    // an error, and not also as one that never fires.
    if (!acceptId(ids, task.id, path, errors))
        return;
    // Earlier versions stored any cron, and a change may empty it: such a task comes back as it
    // was, and the report says that it never fires (the task list says so too; the routes refuse
    // to set a cron that is not empty and never fires).
    if (task.cron.empty())
        doc.warnings.push_back("task \"" + task.name + "\" never fires: " + cronNeverFires(task.cron));
    else if (const std::string problem = cronProblem(task.cron); !problem.empty())
        doc.warnings.push_back("task \"" + task.name + "\" never fires: its cron \"" + task.cron + "\" " + problem);
    doc.scheduledTasks.push_back(std::move(task));
}

// `streamedSubs` hands out the subscriptions one at a time where the source holds them apart
// from the entry (false: they are the entry's own "subs").
void readGroup(const Object& entry, const std::string& path, ImportDocument& doc, std::set<std::string>& ids,
               ValidationErrors& errors, const std::function<bool(const ConfigSource::Item&)>& streamedSubs)
{
    RoutingGroup group;
    bool ok = readIdMember(entry, path, "id", group.id, errors);
    ok = readRuledText(entry, path, kRoutingGroupRules, "name", group.name, errors) && ok;
    ok = readRuledText(entry, path, kRoutingGroupRules, "description", group.description, errors) && ok;
    ok = readBoolMember(entry, path, "isDefault", false, group.isDefault, errors) && ok;
    ok = readBoolMember(entry, path, "logEnabled", false, group.logEnabled, errors) && ok;
    ok = ok && checkEntryTexts(entry, path, kRoutingGroupRules, errors);

    // Receivers already used in this group, as device and channel. The set is local, so another
    // group may use the same receiver; this matches the subscription table's primary key of group,
    // rx_device and rx_channel.
    std::set<std::pair<std::string, std::string>> receivers;
    std::size_t index = 0;
    // Shared by both ways of delivering subscriptions, so streamed and embedded ones meet the same
    // rules. It captures ok by reference: one bad subscription makes the whole group fail, yet the
    // following ones are still checked.
    const ConfigSource::Item readSub = [&](const Poco::Dynamic::Var& item) {
        // The index advances before any check, so refused items count too and later paths keep
        // matching their place in the document.
        const std::string subPath = path + ".subs[" + std::to_string(index++) + "]";
        const Object::Ptr subObject = item.type() == typeid(Object::Ptr) ? item.extract<Object::Ptr>() : nullptr;
        if (!subObject) {
            errors.add(subPath + ": must be an object");
            ok = false;
            return;
        }
        RoutingGroupSub sub;
        bool subOk = readRuledText(*subObject, subPath, kRoutingSubRules, "kind", sub.kind, errors);
        subOk = readRuledText(*subObject, subPath, kRoutingSubRules, "rxDevice", sub.rxDevice, errors) && subOk;
        subOk = readRuledText(*subObject, subPath, kRoutingSubRules, "rxChannel", sub.rxChannel, errors) && subOk;
        subOk = readRuledText(*subObject, subPath, kRoutingSubRules, "txDevice", sub.txDevice, errors) && subOk;
        subOk = readRuledText(*subObject, subPath, kRoutingSubRules, "txChannel", sub.txChannel, errors) && subOk;
        subOk = subOk && checkEntryTexts(*subObject, subPath, kRoutingSubRules, errors);
        if (!subOk) {
            ok = false;
            return;
        }
        // Only the receiving side is compared: two subscriptions for the same rxDevice and
        // rxChannel clash even when their transmitters differ. It runs after the other checks, so
        // an invalid subscription does not occupy a receiver.
        if (!receivers.emplace(sub.rxDevice, sub.rxChannel).second) {
            errors.add(subPath + ": the receiver " + sub.rxDevice + " / " + sub.rxChannel +
                       " appears twice in this group");
            ok = false;
            return;
        }
        group.subs.push_back(std::move(sub));
    };
    // The source is asked first and calls readSub itself when it holds the items apart. Only on
    // false is the entry's own "subs" looked at; absent or null leaves a valid group without
    // subscriptions.
    if (!streamedSubs(readSub) && entry.has("subs") && !entry.get("subs").isEmpty()) {
        const Poco::Dynamic::Var subsValue = entry.get("subs");
        if (subsValue.type() != typeid(Array::Ptr)) {
            errors.add(path + ": \"subs\" must be a list");
            return;
        }
        const Array::Ptr subs = subsValue.extract<Array::Ptr>();
        for (std::size_t i = 0; subs && i < subs->size(); ++i)
            readSub(subs->get(static_cast<unsigned>(i)));
    }
    // Must follow the subscriptions, since readSub may still have cleared ok.
    if (ok && acceptId(ids, group.id, path, errors))
        doc.routingGroups.push_back(std::move(group));
}

void readGlobalVar(const Object& entry, const std::string& path, ImportDocument& doc, std::set<int>& indexes,
                   ValidationErrors& errors)
{
    GlobalVarEntry var;
    // -1 lies outside the accepted range 0 to 999 and so marks a missing index; 0 could not serve,
    // because it is a real index.
    int64_t index = -1;
    bool ok = readIntegerMember(entry, path, "index", 0, 999, -1, index, errors);
    ok = readRuledText(entry, path, kGlobalVarRules, "name", var.name, errors) && ok;
    ok = readRuledText(entry, path, kGlobalVarRules, "value", var.value, errors) && ok;
    ok = ok && checkEntryTexts(entry, path, kGlobalVarRules, errors);
    if (ok && index == -1) {
        errors.add(path + ": \"index\" is required");
        ok = false;
    }
    if (!ok)
        return;
    var.index = static_cast<int>(index);
    // Uniqueness is by number, not by name: a second entry with index 7 is refused even if its
    // name differs.
    if (!indexes.insert(var.index).second) {
        errors.add(path + ": the index " + std::to_string(var.index) + " appears twice");
        return;
    }
    doc.globalVars.push_back(std::move(var));
}

// Accepts the texts "0" and "1" only. A JSON true or the number 1 is refused, because settings are
// kept as text and readSettings extracts a string afterwards.
bool isSwitchValue(const Poco::Dynamic::Var& value)
{
    if (!value.isString())
        return false;
    const std::string& text = value.extract<std::string>();
    return text == "0" || text == "1";
}

bool isInterfaceValue(const Poco::Dynamic::Var& value)
{
    if (!value.isString())
        return false;
    const std::string& text = value.extract<std::string>();
    if (text.size() > 64)
        return false;
    for (char c : text) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '.' ||
                        c == ':' || c == '%';
        if (!ok)
            return false;
    }
    return true;
}

// False only when "settings" has the wrong type. A bad value for a known key adds an error and the
// loop goes on, so the caller's final look at errors is what refuses the document.
bool readSettings(const Object& document, ImportDocument& doc, ValidationErrors& errors)
{
    if (!document.has("settings") || document.get("settings").isEmpty())
        return true;
    const Poco::Dynamic::Var value = document.get("settings");
    if (value.type() != typeid(Object::Ptr)) {
        errors.add("\"settings\" must be an object");
        return false;
    }
    const Object::Ptr settings = value.extract<Object::Ptr>();
    if (!settings)
        return true;
    for (const auto& member : *settings) {
        const std::string& key = member.first;
        bool known = true, valid = false;
        if (key == "discovery.sap" || key == "discovery.mdns" || key == "discovery.dante" ||
            key == "discovery.livewire" || key == "syslog.enabled")
            valid = isSwitchValue(member.second);
        else if (key == "discovery.interface")
            valid = isInterfaceValue(member.second);
        else
            known = false;
        // An unknown key is skipped with a warning and does not block the import. The extract in
        // the last branch relies on both value checks having confirmed that the member is a
        // string.
        if (!known)
            doc.warnings.push_back("setting \"" + key + "\" ignored (not a known setting)");
        else if (!valid)
            errors.add("settings." + key + ": not a valid value");
        else
            doc.settings.emplace_back(key, member.second.extract<std::string>());
    }
    return true;
}

} // namespace

bool ConfigTransfer::validateDocument(const Object& document, ImportDocument& doc, ValidationErrors& errors)
{
    // The temporary source only refers to document, which is enough: it lives until this call
    // returns.
    return validateDocument(PocoConfigSource(document), doc, errors);
}

// Works in two stages. Format and version are checked first, and a failure there ends the run,
// since the rest could not be read reliably. Then the sections are checked in turn, collecting
// messages. On false, doc may already hold entries that passed, so callers must go by the result
// and not by what doc contains.
bool ConfigTransfer::validateDocument(const ConfigSource& source, ImportDocument& doc, ValidationErrors& errors)
{
    const Object& document = source.members();
    if (!document.has("format") || !document.get("format").isString()) {
        errors.add("this is not a Tolvareen configuration file (\"format\" is missing)");
        return false;
    }
    const std::string format = document.get("format").extract<std::string>();
    if (format != kFormat) {
        errors.add("this is not a Tolvareen configuration file (format \"" + format + "\")");
        return false;
    }
    int64_t version = 0;
    if (!readIntegerMember(document, "document", "formatVersion", 1, 1000000, 0, version, errors))
        return false;
    // 0 is the fallback for an absent member and lies below the accepted minimum of 1, so it can
    // only mean that the version is missing.
    if (version == 0) {
        errors.add("\"formatVersion\" is missing");
        return false;
    }
    if (version > kFormatVersion) {
        errors.add("the file has format version " + std::to_string(version) + "; this Tolvareen understands up to " +
                   std::to_string(kFormatVersion) + " - update Tolvareen first");
        return false;
    }

    // One set for each kind, so a node and a rule may share an id while two nodes may not.
    std::set<std::string> nodeIds, variableIds, ruleIds, taskIds, groupIds;
    std::set<int> indexes;
    // Builds the reserve callback for a list of doc. It captures the list by reference, so the
    // space is set aside in doc itself and not in a copy.
    auto into = [](auto& list) { return [&list](std::size_t n) { list.reserve(n); }; };
    if (!forEachEntry(source, "nodes", errors, into(doc.nodes),
                      [&](const Object& e, const std::string& p) { readNode(e, p, doc, nodeIds, errors); }))
        return false;
    // Variables and rules share one reader and one entry type; the flag passed to
    // readDataPointEntry, false here and true for rules, is what tells them apart.
    if (!forEachEntry(source, "variables", errors, into(doc.variables), [&](const Object& e, const std::string& p) {
            DataPointEntry dp;
            if (readDataPointEntry(e, false, p, dp, errors) && acceptId(variableIds, dp.id, p, errors))
                doc.variables.push_back(std::move(dp));
        }))
        return false;
    if (!forEachEntry(source, "rules", errors, into(doc.rules), [&](const Object& e, const std::string& p) {
            DataPointEntry dp;
            if (readDataPointEntry(e, true, p, dp, errors) && acceptId(ruleIds, dp.id, p, errors))
                doc.rules.push_back(std::move(dp));
        }))
        return false;
    if (!forEachEntry(source, "scheduledTasks", errors, into(doc.scheduledTasks),
                      [&](const Object& e, const std::string& p) { readTask(e, p, doc, taskIds, errors); }))
        return false;
    if (!forEachEntry(source, "routingGroups", errors, into(doc.routingGroups),
                      [&](const Object& e, const std::string& p, std::size_t i) {
                          // Binds the group's index, so that readGroup can pull its "subs" from
                          // the source without knowing the section or the position.
                          readGroup(e, p, doc, groupIds, errors, [&](const ConfigSource::Item& each) {
                              return source.entryItems("routingGroups", i, "subs", each);
                          });
                      }))
        return false;
    if (!forEachEntry(source, "globalVars", errors, into(doc.globalVars),
                      [&](const Object& e, const std::string& p) { readGlobalVar(e, p, doc, indexes, errors); }))
        return false;
    if (!readSettings(document, doc, errors))
        return false;
    // Entry and settings errors did not stop the run, so this is where they turn into a refusal.
    // Warnings in doc do not count.
    return errors.empty();
}

} // namespace tvq
