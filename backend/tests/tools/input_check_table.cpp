// Prints the input check table as JSON: every record the configuration file carries, each member
// with what it accepts. Tests walk it to make their cases, so no test keeps a list of its own.
#include "core/InputChecks.h"
#include "storage/TaskAction.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>

#include <iostream>

using namespace tvq;

namespace {

// The names are part of the output that tests read, so renaming one changes what they see. The
// switch has no default; a value outside the listed kinds falls through to "?".
const char* kindName(TextKind kind) {
    switch (kind) {
    case TextKind::Host: return "host";
    case TextKind::DanteName: return "danteName";
    case TextKind::Name: return "name";
    case TextKind::Text: return "text";
    case TextKind::Cron: return "cron";
    case TextKind::Path: return "path";
    case TextKind::Value: return "value";
    case TextKind::Code: return "code";
    case TextKind::Destination: return "destination";
    case TextKind::RuleMode: return "ruleMode";
    case TextKind::Options: return "options";
    case TextKind::Port: return "port";
    case TextKind::Switch: return "switch";
    }
    return "?";
}

// A template, so that one function serves the differently typed lists used below, as long as
// std::string can be built from their elements. Order is kept as given.
template <typename Texts>
Poco::JSON::Array::Ptr textList(const Texts& texts) {
    Poco::JSON::Array::Ptr list = new Poco::JSON::Array;
    for (const auto& text : texts) list->add(std::string(text));
    return list;
}

// Builds the entry for one member of a section. Key, kind, empty and absent are set on each entry;
// the remaining properties depend on the kind, so a reader has to test for their presence.
Poco::JSON::Object::Ptr memberJson(const std::string& section, const TextRule& rule) {
    Poco::JSON::Object::Ptr member = new Poco::JSON::Object;
    member->set("key", rule.key);
    member->set("kind", kindName(rule.kind));
    member->set("empty", rule.empty == Empty::Refused ? "refused" : "stored");
    // Wraps this single rule as a list of one, so the answer comes from the shared absentRefused
    // check and concerns this key alone.
    member->set("absent", absentRefused(TextRules(&rule, 1), rule.key) ? "refused" : "taken");
    // A limit of 0 means the kind has no byte limit of its own; maxBytes, controls and bidiRefused
    // are then left out together.
    if (const std::size_t limit = byteLimit(rule.kind)) {
        member->set("maxBytes", static_cast<Poco::UInt64>(limit));
        const char* controls = allowedControls(rule.kind);
        // A null result is written as "any", otherwise the allowed control characters themselves
        // are the value. Both branches are wrapped in a Var because the conditional needs one
        // common type.
        member->set("controls", controls == nullptr ? Poco::Dynamic::Var("any") : Poco::Dynamic::Var(std::string(controls)));
        member->set("bidiRefused", refusesBidi(rule.kind));
    }
    switch (rule.kind) {
    case TextKind::Port:
        member->set("min", kMinPort);
        member->set("max", kMaxPort);
        break;
    case TextKind::Switch: {
        Poco::JSON::Object::Ptr texts = new Poco::JSON::Object;
        texts->set("on", textList(kSwitchTextsOn));
        texts->set("off", textList(kSwitchTextsOff));
        member->set("switchTexts", texts);
        break;
    }
    case TextKind::RuleMode:
        member->set("values", textList(kRuleModes));
        // Reports the first entry of kRuleModes, so reordering that list changes this value.
        member->set("emptyStoredAs", kRuleModes[0]);
        break;
    case TextKind::Destination:
        member->set("inlineScriptPrefixes", textList(kInlineScriptPrefixes));
        // A destination can carry an inline script, whose limit is that of the Code kind and
        // separate from the maxBytes set above.
        member->set("inlineScriptMaxBytes", static_cast<Poco::UInt64>(byteLimit(TextKind::Code)));
        break;
    default: break;
    }
    // A task's action is a name the routes read as one of two actions, any other text as the first.
    if (section == "scheduledTasks" && std::string(rule.key) == "action") {
        // The names are taken from taskActionName and not spelled out here, so the table follows a
        // rename.
        const std::string actions[] = {taskActionName(TaskAction::RoutingGroup),
                                       taskActionName(TaskAction::RuleDestination)};
        member->set("values", textList(actions));
        member->set("otherTextsStoredAs", taskActionName(parseTaskAction("")));
    }
    return member;
}

}  // namespace

// Writes one JSON document to standard output, with records in the order of kExportedRecords and
// members in the order of their rules.
int main() {
    Poco::JSON::Array::Ptr records = new Poco::JSON::Array;
    for (const RecordRules& record : kExportedRecords) {
        Poco::JSON::Object::Ptr entry = new Poco::JSON::Object;
        entry->set("section", record.section);
        Poco::JSON::Array::Ptr members = new Poco::JSON::Array;
        for (const TextRule& rule : record.members) members->add(memberJson(record.section, rule));
        entry->set("members", members);
        records->add(entry);
    }
    Poco::JSON::Object document;
    document.set("records", records);
    document.stringify(std::cout, 1);
    std::cout << "\n";
    return 0;
}
