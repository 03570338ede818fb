// Script rules, the indexed global variables and the log table.

#include "api/ApiReply.h"
#include "api/ApiRoutes.h"
#include "api/ListingHolds.h"
#include "api/LuaCodeRefusal.h"
#include "api/RecordVersion.h"
#include "api/RouteSupport.h"
#include "api/SharedListings.h"
#include "api/VersionCheck.h"
#include "automation/RuleEngine.h"
#include "core/GlobalVars.h"
#include "core/InputChecks.h"
#include "core/PocoJsonText.h"
#include "service/JsonFields.h"
#include "storage/Database.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace tvq {

namespace {

// The body's members against the script rule rules; empty when the body passes. Any language
// text is taken: what is not JavaScript or an AI prompt is stored as "lua".
std::string ruleBodyProblem(const Poco::JSON::Object::Ptr& body) { return checkMembers(body, kScriptRuleRules); }

ScriptRule ruleFromBody(const Poco::JSON::Object::Ptr& body, const std::string& id) {
    ScriptRule rule;
    rule.id = id;
    rule.name = jsonStringOr(body, "name", "Untitled");
    rule.language = parseScriptLanguage(jsonStringOr(body, "language", "lua"));
    rule.code = jsonStringOr(body, "code", "");
    rule.outputNodeId = jsonStringOr(body, "outputNodeId", "");
    rule.outputPath = jsonStringOr(body, "outputPath", "");
    return rule;
}

constexpr const char* kRuleGone = R"({"error":"rule not found","ok":false})";

std::string ruleVersion(const ScriptRule& rule) {
    return RecordVersion()
        .text(rule.id)
        .text(rule.name)
        .text(scriptLanguageName(rule.language))
        .text(rule.code)
        .text(rule.outputNodeId)
        .text(rule.outputPath)
        .digest();
}

// The rule as the list shows it, with its version.
Poco::JSON::Object::Ptr listedRule(const ScriptRule& rule) {
    Poco::JSON::Object::Ptr obj = RuleEngine::ruleToJson(rule);
    obj->set("version", ruleVersion(rule));
    return obj;
}

// {"id" (for a new rule), "ok": true} and, to a caller that sent the version it saw, the new one.
void replyStored(ApiRequest& r, int status, const ScriptRule& rule, bool withId, bool withVersion) {
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    if (withId) reply->set("id", rule.id);
    reply->set("ok", true);
    if (withVersion) reply->set("version", ruleVersion(rule));
    sendJsonObject(r.response, status, reply);
}

bool saveRule(ApiRequest& r, const ScriptRule& rule) {
    return persisted(r,
                     r.services.database->saveRule(rule.id, rule.name, scriptLanguageName(rule.language),
                                                   rule.code, rule.outputNodeId, rule.outputPath),
                     "saveRule");
}

void createRule(ApiRequest& r) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) return sendError(r.response, 400, "json body required");
    if (const std::string bad = ruleBodyProblem(body); !bad.empty()) return sendError(r.response, 400, bad);
    ScriptRule rule = ruleFromBody(body, "");
    if (rule.language == ScriptLanguage::Lua && refusedAsLua(r, rule.code)) return;
    rule.id = r.services.ruleEngine->create(rule);
    if (rule.id.empty()) return sendError(r.response, 500, "could not create rule");
    if (!saveRule(r, rule)) {
        r.services.ruleEngine->remove(rule.id); // not stored: not run either
        return;
    }
    replyStored(r, 201, rule, true, false);
}

void updateRule(ApiRequest& r, const std::string& id) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) return sendError(r.response, 400, "json body required");
    if (const std::string bad = ruleBodyProblem(body); !bad.empty()) return sendError(r.response, 400, bad);
    const ScriptRule rule = ruleFromBody(body, id);
    if (rule.language == ScriptLanguage::Lua && refusedAsLua(r, rule.code)) return;
    // Stored first, then run: a rule the database did not take stays as it was.
    const std::string sent = sentVersion(body);
    RecordWriteHold hold;
    if (!holdRecordWrites(r, EditedRecord::ScriptRule, id, hold)) return;
    ScriptRule stored;
    if (!r.services.ruleEngine->find(id, stored)) return sendJsonText(r.response, 404, kRuleGone);
    if (!versionStillCurrent(r, sent, ruleVersion(stored), listedRule(stored))) return;
    if (!saveRule(r, rule)) return;
    if (!r.services.ruleEngine->update(id, rule)) return sendJsonText(r.response, 404, kRuleGone);
    if (sent.empty()) return sendJsonText(r.response, 200, R"({"ok":true})");
    replyStored(r, 200, rule, false, true);
}

void removeRule(ApiRequest& r, const std::string& id) {
    const std::string sent = sentVersion(r);
    RecordWriteHold hold;
    if (!holdRecordWrites(r, EditedRecord::ScriptRule, id, hold)) return;
    ScriptRule stored;
    if (!r.services.ruleEngine->find(id, stored)) return sendJsonText(r.response, 404, kRuleGone);
    if (!versionStillCurrent(r, sent, ruleVersion(stored), listedRule(stored))) return;
    if (!persisted(r, r.services.database->deleteRule(id), "deleteRule")) return;
    if (!r.services.ruleEngine->remove(id)) return sendJsonText(r.response, 404, kRuleGone);
    sendJsonText(r.response, 200, R"({"ok":true})");
}

// The member's text where the body holds it, not a copy: code of megabytes is then held once
// while it is compiled. Null when the member is missing or no text.
const std::string* textInBody(const Poco::JSON::Object& body, const std::string& key) {
    for (const auto& member : body)
        if (member.first == key && member.second.type() == typeid(std::string))
            return &member.second.extract<std::string>();
    return nullptr;
}

// Asked by the forms before they save: {"ok": true} when the code may be stored, else the
// refusal that saving would get. Only Lua is checked here.
void checkCode(ApiRequest& r) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) return sendError(r.response, 400, "json body required");
    const ScriptLanguage language = parseScriptLanguage(jsonStringOr(body, "language", "lua"));
    if (language != ScriptLanguage::Lua) return sendJsonText(r.response, 200, R"({"ok":true})");
    const std::string* text = textInBody(*body, "code");
    const std::string converted = text ? std::string() : jsonStringOr(body, "code", "");
    if (refusedAsLua(r, text ? *text : converted)) return;
    sendJsonText(r.response, 200, R"({"ok":true})");
}

void runRule(ApiRequest& r, const std::string& id) {
    const ClientDeviceWait deviceWait; // the script may call nodes
    Poco::JSON::Object::Ptr result = new Poco::JSON::Object;
    if (!r.services.ruleEngine->run(id, result)) return sendError(r.response, 404, "rule not found");
    if (refusedDeviceWait(r, deviceWait)) return;
    sendJsonObject(r.response, 200, result);
}

// A slot with no name and no value is absent from the listing, yet a new variable is written
// into one: its version is this fixed token, the same in every slot and every run, so a caller
// can base the write of a new variable on the free slot it saw and be refused once it is taken.
constexpr const char* kFreeSlotVersion = "00000000000000000000000000000000";

// Over the name and the value as a person last set it: a rule's or script's write of the live
// value leaves it as it is, so a person's rename or value is not refused for it.
std::string variableVersion(std::size_t index, const std::string& name, const std::string& edited) {
    if (name.empty() && edited.empty()) return kFreeSlotVersion;
    return RecordVersion().number(static_cast<int64_t>(index)).text(name).text(edited).digest();
}

// The slot as the list shows it: the live value, and the version of what a person set; where a
// rule or script wrote over a person's value, that value too ("savedValue"), so an editor can show
// what a person saved beside what a rule wrote.
Poco::JSON::Object::Ptr listedVariable(std::size_t index, const std::string& name, const std::string& value,
                                       const std::string& edited) {
    Poco::JSON::Object::Ptr obj = new Poco::JSON::Object;
    obj->set("idx", static_cast<Poco::UInt64>(index));
    obj->set("name", name);
    if (edited != value) obj->set("savedValue", edited);
    obj->set("value", value);
    obj->set("version", variableVersion(index, name, edited));
    return obj;
}

void setVariable(ApiRequest& r, const std::string& segment) {
    // Decimal conversion as the C library reads it: leading blanks skipped, stops at the
    // first non-numeral ("7x" is slot 7).
    const char* text = segment.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long long index = std::strtoull(text, &end, 10);
    if (end == text || errno == ERANGE) return sendError(r.response, 400, "idx");
    if (index >= GlobalVars::kSize) return sendError(r.response, 400, "idx out of range");

    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) return sendError(r.response, 400, "json body required");
    if (const std::string bad = checkMembers(body, kGlobalVarRules); !bad.empty())
        return sendError(r.response, 400, bad);
    const std::string name = jsonStringOr(body, "name", "");
    // A rename that leaves the value as it is at the write: a value a rule writes meanwhile is
    // neither undone nor stored as a person's.
    const std::optional<bool> keepFlag = flagMemberOrRefused(r, body, "keepValue");
    if (!keepFlag) return;
    const bool keepValue = *keepFlag;
    if (keepValue && body->has("value"))
        return sendError(r.response, 400, "'keepValue' keeps the slot's value: send no 'value' with it");
    std::string value = keepValue ? std::string() : jsonStringOr(body, "value", "");
    const std::string sent = sentVersion(body);
    body = nullptr; // a value of megabytes is held once from here
    GlobalVars& vars = *r.services.globalVars;
    RecordWriteHold hold;
    if (!holdRecordWrites(r, EditedRecord::GlobalVariable, std::to_string(index), hold)) return;
    const std::string currentName = vars.getName(index);
    if (!sent.empty()) {
        const std::string edited = vars.getEditedValue(index);
        if (!versionStillCurrent(r, sent, variableVersion(index, currentName, edited),
                                 listedVariable(index, currentName, vars.getValue(index), edited)))
            return;
    }
    // An empty or missing name keeps the slot's name; the value is stored unless kept.
    // Stored first: a variable the database did not take keeps its name and value.
    const std::string storedName = name.empty() ? currentName : name;
    // Kept: the database goes on holding the value a person last set, the slot its live one.
    if (keepValue) value = vars.getEditedValue(index);
    if (!persisted(r, r.services.database->saveGlobalVar(static_cast<unsigned>(index), storedName, value),
                   "saveGlobalVar"))
        return;
    if (!name.empty()) vars.setName(index, name);
    if (!keepValue) vars.setValue(index, value);
    if (sent.empty()) return sendJsonText(r.response, 200, R"({"ok":true})");
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    reply->set("name", storedName);
    reply->set("ok", true);
    reply->set("version", variableVersion(index, storedName, value));
    sendJsonObject(r.response, 200, reply);
}

// Read a rule at a time and built once for all who ask until a rule is stored, changed or removed.
BuiltExport buildRuleListing(const RuleEngine& engine) {
    const std::vector<std::string> ids = engine.ids();
    std::size_t next = 0;
    ScriptRule rule;
    PocoJsonText text;
    return builtJsonArray([&](std::string& entry) {
        while (next < ids.size()) {
            // A rule removed since the ids were taken is left out.
            if (!engine.find(ids[next++], rule)) continue;
            RuleEngine::writeRule(rule, text, ruleVersion(rule));
            text.moveTo(entry);
            return true;
        }
        return false;
    });
}

void listRules(ApiRequest& r) {
    const std::shared_ptr<RuleEngine> engine = r.services.ruleEngine;
    SharedExport& listings = sharedListingOf(engine, {"rule listings", "rule listing failed"});
    sendSharedListing(r, listings, [&] { return buildRuleListing(*engine); });
}

// Read a slot at a time (a slot holds up to 4 MiB) and built once for all who ask until a slot is
// written.
BuiltExport buildVariableListing(const GlobalVars& vars) {
    std::size_t index = 0;
    std::string name, value, edited;
    PocoJsonText text;
    return builtJsonArray([&](std::string& entry) {
        if (!vars.nextSet(index, name, value, edited)) return false;
        text.startObject();  // members in ascending order of name, as the object prints them
        text.key("idx");
        text.integer(static_cast<int64_t>(index++));
        text.key("name");
        text.text(name);
        if (edited != value) {
            text.key("savedValue");
            text.text(edited);
        }
        text.key("value");
        text.text(value);
        text.key("version");
        text.text(variableVersion(index - 1, name, edited));
        text.endObject();
        text.moveTo(entry);
        return true;
    });
}

SharedExport& variableListings(const std::shared_ptr<GlobalVars>& vars) {
    return sharedListingOf(vars, {"variable listings", "variable listing failed"});
}

void listVariables(ApiRequest& r) {
    const std::shared_ptr<GlobalVars> vars = r.services.globalVars;
    sendSharedListing(r, variableListings(vars), [&] { return buildVariableListing(*vars); });
}

void listLogs(ApiRequest& r) {
    Poco::JSON::Array::Ptr list = new Poco::JSON::Array;
    for (const LogRow& row : r.services.database->recentLogs(500)) {
        Poco::JSON::Object::Ptr obj = new Poco::JSON::Object;
        obj->set("id", row.id);
        obj->set("level", row.level);
        obj->set("message", row.message);
        obj->set("source", row.source);
        obj->set("ts", row.ts);
        list->add(obj);
    }
    sendJsonArray(r.response, 200, list);
}

}  // namespace

std::shared_ptr<void> holdVariableListingAsItIs(const ApiServices& services) {
    const std::shared_ptr<GlobalVars> vars = services.globalVars;
    return variableListings(vars).holdAsItIs([&] { return buildVariableListing(*vars); });
}

bool handleRuleRoutes(ApiRequest& r) {
    if (r.at(1, "rules")) {
        if (r.count() == 2 && r.is("GET")) {
            listRules(r);
            return true;
        }
        if (r.count() == 2 && r.is("POST")) {
            createRule(r);
            return true;
        }
        if (r.count() == 3 && r.is("POST") && r.at(2, "check")) {
            checkCode(r);
            return true;
        }
        if (r.count() == 3 && r.is("PUT")) {
            updateRule(r, r.seg[2]);
            return true;
        }
        if (r.count() == 3 && r.is("DELETE")) {
            removeRule(r, r.seg[2]);
            return true;
        }
        if (r.count() == 4 && r.is("POST") && r.at(3, "run")) {
            runRule(r, r.seg[2]);
            return true;
        }
        return false;
    }
    if (r.at(1, "vars")) {
        if (r.count() == 2 && r.is("GET")) {
            listVariables(r);
            return true;
        }
        if (r.count() == 3 && r.is("PUT")) {
            setVariable(r, r.seg[2]);
            return true;
        }
        return false;
    }
    if (r.at(1, "logs") && r.is("GET")) {
        listLogs(r);
        return true;
    }
    return false;
}

}  // namespace tvq
