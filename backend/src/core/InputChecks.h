#pragma once
// Checks of what a request body or an imported entry holds before anything is changed or
// stored. The REST routes and the configuration import read the same tables below, so a
// record refused by one is refused by the other. Each check gives the message for the first
// member that breaks its rule, or an empty text when all pass; a missing or null member
// passes (the caller decides what it requires).

#include <Poco/JSON/Object.h>

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>

namespace tvq {

// The longest DNS name; no address text comes near it.
constexpr std::size_t kMaxHostBytes = 253;
// A Dante device or channel name as the protocol carries it.
constexpr std::size_t kMaxDanteNameBytes = 31;
// A label shown in one line of a list (node, task, group, rule or variable name): four times
// the longest label any screen shows in full, so no real name is refused.
constexpr std::size_t kMaxNameBytes = 256;
// A free text shown beside a name (a group's description, a task's payload).
constexpr std::size_t kMaxTextBytes = 4096;
// A cron expression: six fields that each list every one of their values stay below 512.
constexpr std::size_t kMaxCronBytes = 1024;
// The white space the scheduler splits a cron expression at: blanks, tabs, line ends (and the
// C library's vertical tab and form feed). The only control characters a cron may hold.
inline constexpr char kCronFieldSeparators[] = " \t\n\v\f\r";
// A parameter path or a destination address: common HTTP servers refuse request lines past
// 8 KiB, and no device's parameter path, topic or address comes near it.
constexpr std::size_t kMaxPathBytes = 8192;
// A stored value: the longest text member a configuration file may hold, so whatever is stored
// can be exported and imported again; real payloads (a playout list as JSON) stay far below.
// Code (a rule's script or template, an inline script, a script rule) and node passwords and
// options have the same bound for the same reason.
constexpr std::size_t kMaxValueBytes = 4u * 1024u * 1024u;

// The range of TextKind::Port.
constexpr long kMinPort = 0;
constexpr long kMaxPort = 65535;

enum class TextKind {
    Host,      // a host name or IP address: kMaxHostBytes, UTF-8, no control or bidi characters
    DanteName, // kMaxDanteNameBytes, UTF-8, no control characters
    Name,      // kMaxNameBytes, UTF-8, no control or bidi characters
    Text,      // kMaxTextBytes, UTF-8, no control or bidi characters
    Cron,      // kMaxCronBytes, UTF-8, no bidi characters, no control characters but kCronFieldSeparators
               // (its fields are checked apart)
    Path,      // kMaxPathBytes, UTF-8, no control or bidi characters: it may reach a socket
    Value,     // kMaxValueBytes; line breaks and any other character pass
    Code,      // kMaxValueBytes; a script or template: line breaks and any other character pass
    Destination, // an inline script ("lua:" or "js:" and its code) as Code, any other address as Path
    RuleMode,  // one of the rule modes the configuration file takes: "1:1", "string", "lua", "js", "ai"
    Options,   // a node's options, an object or its text: kMaxValueBytes of text
    Port,      // a whole number from 0 to 65535, or a text holding one
    Switch,    // JSON true or false, a number (0 is off) or a text the JSON library reads as it is meant:
               // "true", "yes", "on", "1", "false", "0" in any letter case, or "" (off)
};

// Whether a stored record may hold the member empty. Refused: every stored record holds it (a
// data point's source, a subscription's receiver), so the routes that make one refuse it empty
// and the import requires it; Stored: some route stores it empty, so the import takes it back so.
enum class Empty { Stored, Refused };

// Whether an imported entry may leave the member out (absent or null). Taken: read as empty.
// Refused: every stored record holds it and every export writes it, so an entry without it is no
// record this service made (a member refused empty is refused absent too).
enum class Absent { Taken, Refused };

struct TextRule {
    const char* key;
    TextKind kind;
    Empty empty = Empty::Stored;
    Absent absent = Absent::Taken;
};
using TextRules = std::span<const TextRule>;

// Whether the rule of key in rules refuses the member empty (false for a key without a rule).
bool emptyRefused(TextRules rules, const std::string& key);
// Whether the rule of key in rules refuses the member absent or null (false for a key without a rule).
bool absentRefused(TextRules rules, const std::string& key);

// The rule modes a configuration file takes (TextKind::RuleMode); an empty mode is stored as "1:1".
inline constexpr const char* kRuleModes[] = {"1:1", "string", "lua", "js", "ai"};
// The switch texts a route reads as on and as off, each in any letter case (TextKind::Switch).
inline constexpr const char* kSwitchTextsOn[] = {"true", "yes", "on", "1"};
inline constexpr const char* kSwitchTextsOff[] = {"false", "0", ""};
// Destination prefixes that make it an inline script, judged as Code (TextKind::Destination).
inline constexpr const char* kInlineScriptPrefixes[] = {"lua:", "js:"};

// What each kind of record holds, for the routes that take it and for the import.
inline constexpr TextRule kNodeRules[] = {
    {"name", TextKind::Name},       {"ip", TextKind::Host},        {"port", TextKind::Port},
    {"password", TextKind::Value},  {"options", TextKind::Options}};
inline constexpr TextRule kDataPointRules[] = {
    {"name", TextKind::Name},        {"protocol", TextKind::Name, Empty::Refused},
    {"ip", TextKind::Host, Empty::Refused}, // a rule without a source has none (see ruleNeedsName)
    {"path", TextKind::Path, Empty::Refused},
    {"destination", TextKind::Destination}, {"value", TextKind::Value},
    {"mode", TextKind::RuleMode},    {"code", TextKind::Code},
    {"active", TextKind::Switch},    {"logEnabled", TextKind::Switch}};
// A variable: a data point without the settings of a rule.
inline constexpr TextRule kVariableRules[] = {
    {"name", TextKind::Name}, {"protocol", TextKind::Name, Empty::Refused}, {"ip", TextKind::Host, Empty::Refused},
    {"path", TextKind::Path, Empty::Refused}, {"value", TextKind::Value}};
// A task's name, cron and target are required when it is made, but a change may empty them:
// such a task is stored, and never fires with an empty cron.
inline constexpr TextRule kTaskRules[] = {
    {"name", TextKind::Name, Empty::Stored, Absent::Refused},
    {"cron", TextKind::Cron, Empty::Stored, Absent::Refused},
    {"targetId", TextKind::Name, Empty::Stored, Absent::Refused},
    {"payload", TextKind::Text},    {"action", TextKind::Name},    {"enabled", TextKind::Switch},
    {"logEnabled", TextKind::Switch}};
// A group's name is required when it is made; a change may empty it.
inline constexpr TextRule kRoutingGroupRules[] = {
    {"name", TextKind::Name, Empty::Stored, Absent::Refused}, {"description", TextKind::Text},
    {"isDefault", TextKind::Switch}, {"logEnabled", TextKind::Switch}};
inline constexpr TextRule kRoutingSubRules[] = {
    {"kind", TextKind::DanteName},     {"rxDevice", TextKind::DanteName, Empty::Refused},
    {"rxChannel", TextKind::DanteName, Empty::Refused},
    {"txDevice", TextKind::DanteName}, {"txChannel", TextKind::DanteName}};
inline constexpr TextRule kGlobalVarRules[] = {{"name", TextKind::Name}, {"value", TextKind::Value}};
// "language" has no rule: every text names a language, and only that name is stored.
inline constexpr TextRule kScriptRuleRules[] = {
    {"name", TextKind::Name}, {"code", TextKind::Code}, {"outputNodeId", TextKind::Name},
    {"outputPath", TextKind::Path}};
inline constexpr TextRule kSwitchRules[] = {{"enabled", TextKind::Switch}};

// Every record the configuration file carries, by its section ("routingGroups.subs": the
// subscriptions of a group), with the rules of its members: REST stores them, the export
// carries them and the import takes them back.
struct RecordRules {
    const char* section;
    TextRules members;
};
inline constexpr RecordRules kExportedRecords[] = {
    {"nodes", kNodeRules},
    {"rules", kDataPointRules},
    {"variables", kVariableRules},
    {"scheduledTasks", kTaskRules},
    {"routingGroups", kRoutingGroupRules},
    {"routingGroups.subs", kRoutingSubRules},
    {"globalVars", kGlobalVarRules}};

// The byte bound of a text kind; 0 for the kinds that are no free text (RuleMode, Port, Switch).
std::size_t byteLimit(TextKind kind);
// The control characters a text of the kind may hold: nullptr for any (values, code, options),
// kCronFieldSeparators for a cron, "" for none.
const char* allowedControls(TextKind kind);
// Whether a text of the kind is refused for bidi control characters.
bool refusesBidi(TextKind kind);

// Whether a rule must have a name: a rule without a source of its own (protocol "manual", no ip,
// a path below "/rule/", as the store routes make it) is fired by its name alone. A rule with a
// source fires when its source reports, named or not. The store routes refuse a nameless rule
// without a source and the import reads "name" as required for it alone.
bool ruleNeedsName(const std::string& protocol, const std::string& ip, const std::string& path);

// What is wrong with value as a text of the given kind ("too long (at most N bytes)", "must
// not hold control characters", ...); empty when it passes. Port and Switch judge texts as a
// route reads them: a port text must hold a whole number, a switch text must be read by the
// JSON library as what it means ("off", "no" and "flase" would be read as on, "maybe" means
// nothing).
std::string textProblem(const std::string& value, TextKind kind);

// The refusal of a member: key, a blank and the problem ("name too long (at most 256 bytes)"),
// or the problem alone where it names the member itself (an unknown rule mode).
std::string memberRefusal(const std::string& key, TextKind kind, const std::string& problem);

// memberRefusal of value's problem; empty when value passes.
std::string checkText(const std::string& key, const std::string& value, TextKind kind);

// What is wrong with the member of body under rule.key; empty when it passes or is missing.
// A list or an object where a text belongs "must be a text"; numbers and flags are taken in
// their text form, as the routes read them.
std::string memberProblem(const Poco::JSON::Object& body, const TextRule& rule);

// The members of body against their rules, in order: memberRefusal of the first that fails.
std::string checkMembers(const Poco::JSON::Object::Ptr& body, TextRules rules);
inline std::string checkMembers(const Poco::JSON::Object::Ptr& body, std::initializer_list<TextRule> rules) {
    return checkMembers(body, TextRules(rules.begin(), rules.size()));
}

// What the JSON parser would refuse without naming it, or read wrongly: a text that is no
// valid UTF-8 (a lone surrogate escape included), or a number too large for a 64-bit integer
// or a double (the parser wraps some integers past 64 bits: 2^64 reads as 0).
struct JsonTextFault {
    enum Kind { None, NotUtf8, NumberOutOfRange } kind = None;
    std::string member; // NumberOutOfRange: the member holding the number ("number" outside objects)
};
// The first fault of a JSON text; None also when the text is no JSON at all (the parser then
// gives its own verdict).
JsonTextFault jsonTextFault(const std::string& json);

// The member of jsonTextFault's NumberOutOfRange; empty for any other outcome. Lets a route say
// "port out of range" where the JSON parser would say "syntax error" or read a wrong value.
std::string memberWithNumberOutOfRange(const std::string& json);

}  // namespace tvq
