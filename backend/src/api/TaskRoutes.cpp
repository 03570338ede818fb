// Scheduled tasks: stored in the database only; the scheduler reads them on its next pass.

#include "api/ApiReply.h"
#include "api/ApiRoutes.h"
#include "api/RecordVersion.h"
#include "api/RouteSupport.h"
#include "api/SharedListings.h"
#include "api/ServiceTime.h"
#include "api/VersionCheck.h"
#include "automation/CronMatch.h"
#include "automation/CronNext.h"
#include "automation/LocalTimeText.h"
#include "core/InputChecks.h"
#include "service/JsonFields.h"
#include "storage/Database.h"

#include <Poco/URI.h>

#include <cerrno>
#include <cstdlib>

namespace tvq {

namespace {

// What a user edits; not lastTriggered, which the scheduler writes at each firing.
std::string taskVersion(const ScheduledTask& task) {
    return RecordVersion()
        .text(task.id)
        .text(task.name)
        .text(task.cron)
        .text(task.targetId)
        .text(task.payload)
        .text(taskActionName(task.action))
        .flag(task.enabled)
        .flag(task.logEnabled)
        .digest();
}

Poco::JSON::Object::Ptr scheduledTaskJson(const ScheduledTask& task) {
    Poco::JSON::Object::Ptr obj = new Poco::JSON::Object;
    obj->set("action", taskActionName(task.action));
    obj->set("createdAt", task.createdAt);
    obj->set("cron", task.cron);
    obj->set("enabled", task.enabled);
    obj->set("id", task.id);
    obj->set("lastTriggered", task.lastTriggered);
    obj->set("logEnabled", task.logEnabled);
    obj->set("name", task.name);
    obj->set("neverFires", cronNeverFires(task.cron));
    obj->set("payload", task.payload);
    obj->set("targetId", task.targetId);
    obj->set("updatedAt", task.updatedAt);
    obj->set("version", taskVersion(task));
    return obj;
}

// The body's members against the task rules, and a cron text that the scheduler can match;
// empty when the body passes. `stored` is the task's cron before a change: a change may keep it
// as it is, even one that never fires (taken from an older backup), so the task can still be
// renamed or switched off.
std::string taskBodyProblem(const Poco::JSON::Object::Ptr& body, const std::string& cron,
                            const std::string& stored = {}) {
    if (std::string bad = checkMembers(body, kTaskRules); !bad.empty()) return bad;
    if (cron.empty() || cron == stored) return {}; // an empty cron never fires; the scheduler skips it
    const std::string problem = cronProblem(cron);
    return problem.empty() ? std::string() : "cron " + problem;
}

// Built once for all who ask while no person changed a record (a task's payload holds up to 4 MiB,
// so thousands of tasks are megabytes): readers share it. A task's last firing in it may be a
// second old, like a node's state in the node listing, while tasks fire.
void listTasks(ApiRequest& r) {
    const std::shared_ptr<Database> database = r.services.database;
    SharedExport& listings = sharedTaskListingOf(database, {"task listings", "task listing failed"});
    sendSharedListing(r, listings, [&] {
        const std::vector<ScheduledTask> tasks = database->loadScheduledTasks();
        return builtJsonObjects(tasks.size(), [&](std::size_t i) { return scheduledTaskJson(tasks[i]); });
    });
}

void createTask(ApiRequest& r) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) return sendError(r.response, 400, "json body required");
    ScheduledTask task;
    task.name = jsonStringOr(body, "name", "");
    task.cron = jsonStringOr(body, "cron", "");
    task.targetId = jsonStringOr(body, "targetId", "");
    if (task.name.empty() || task.cron.empty() || task.targetId.empty())
        return sendError(r.response, 400, "name/cron/targetId required");
    if (const std::string bad = taskBodyProblem(body, task.cron); !bad.empty())
        return sendError(r.response, 400, bad);
    task.id = newUuidText();
    task.action = parseTaskAction(jsonStringOr(body, "action", "routing-group"));
    task.payload = jsonStringOr(body, "payload", "");
    task.enabled = jsonBool(body, "enabled").value_or(true);
    task.logEnabled = jsonBool(body, "logEnabled").value_or(false);
    task.createdAt = task.updatedAt = nowUnixSeconds();
    if (!storedOrRefused(r, r.services.database->saveScheduledTask(task), "save failed")) return;
    sendJsonObject(r.response, 201, scheduledTaskJson(task));
}

void readTask(ApiRequest& r, const std::string& id) {
    ScheduledTask task;
    if (!r.services.database->loadScheduledTask(id, task)) return sendError(r.response, 404, "task not found");
    sendJsonObject(r.response, 200, scheduledTaskJson(task));
}

void changeTask(ApiRequest& r, const std::string& id) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) return sendError(r.response, 400, "json body required");
    Database& db = *r.services.database;
    const std::string sent = sentVersion(body);
    RecordWriteHold hold;
    if (!holdRecordWrites(r, EditedRecord::ScheduledTask, id, hold)) return;
    ScheduledTask task;
    if (!db.loadScheduledTask(id, task)) return sendError(r.response, 404, "task not found");
    if (!versionStillCurrent(r, sent, taskVersion(task), scheduledTaskJson(task))) return;
    if (const std::string bad = taskBodyProblem(body, jsonStringOr(body, "cron", ""), task.cron); !bad.empty())
        return sendError(r.response, 400, bad);
    task.name = jsonStringOr(body, "name", task.name);
    task.cron = jsonStringOr(body, "cron", task.cron);
    task.targetId = jsonStringOr(body, "targetId", task.targetId);
    task.payload = jsonStringOr(body, "payload", task.payload);
    task.action = parseTaskAction(jsonStringOr(body, "action", taskActionName(task.action)));
    if (auto enabled = jsonBool(body, "enabled")) task.enabled = *enabled;
    if (auto logEnabled = jsonBool(body, "logEnabled")) task.logEnabled = *logEnabled;
    task.updatedAt = nowUnixSeconds();
    if (!storedOrRefused(r, db.saveScheduledTask(task), "save failed")) return;
    sendJsonObject(r.response, 200, scheduledTaskJson(task));
}

// A delete that sends the version it saw is refused when the task changed or is gone; one that
// sends none succeeds also for an id that does not exist.
void deleteTask(ApiRequest& r, const std::string& id) {
    const std::string sent = sentVersion(r);
    RecordWriteHold hold;
    if (!holdRecordWrites(r, EditedRecord::ScheduledTask, id, hold)) return;
    if (!sent.empty()) {
        ScheduledTask task;
        if (!r.services.database->loadScheduledTask(id, task)) return sendError(r.response, 404, "task not found");
        if (!versionStillCurrent(r, sent, taskVersion(task), scheduledTaskJson(task))) return;
    }
    if (storedOrRefused(r, r.services.database->deleteScheduledTask(id), "delete failed"))
        sendJsonText(r.response, 200, R"({"ok":true})");
}

// GET /api/scheduled-tasks/next?cron=<expression>&count=<1..10>: when a task with this cron
// fires next, computed by the scheduler's own matcher in the service's local time, with the
// service's zone.
void nextFirings(ApiRequest& r) {
    constexpr long kMaxCount = 10;
    std::string cron, countText = "5";
    bool cronGiven = false;
    try {
        for (const auto& [name, value] : Poco::URI(r.target).getQueryParameters()) {
            if (name == "cron") {
                cron = value;
                cronGiven = true;
            } else if (name == "count") {
                countText = value;
            }
        }
    } catch (...) {
        return sendError(r.response, 400, "query cannot be read");
    }
    if (!cronGiven || cron.empty()) return sendError(r.response, 400, "cron required");
    char* end = nullptr;
    errno = 0;
    const long count = std::strtol(countText.c_str(), &end, 10);
    if (end == countText.c_str() || *end != '\0' || errno == ERANGE || count < 1 || count > kMaxCount)
        return sendError(r.response, 400, "count must be 1 to " + std::to_string(kMaxCount));
    if (const std::string bad = checkText("cron", cron, TextKind::Cron); !bad.empty())
        return sendError(r.response, 400, bad);
    if (const std::string problem = cronProblem(cron); !problem.empty())
        return sendError(r.response, 400, "cron " + problem);
    const int64_t now = nowUnixSeconds();
    Poco::JSON::Object::Ptr reply = serviceTimeJson(now);
    Poco::JSON::Array::Ptr next = new Poco::JSON::Array;
    for (int64_t t : cronNextFirings(cron, now, static_cast<std::size_t>(count))) next->add(isoLocalTime(t));
    reply->set("cron", cron);
    reply->set("next", next);
    sendJsonObject(r.response, 200, reply);
}

}  // namespace

bool handleTaskRoutes(ApiRequest& r) {
    if (!r.at(1, "scheduled-tasks")) return false;
    if (r.count() == 2) {
        if (r.is("GET")) listTasks(r);
        else if (r.is("POST")) createTask(r);
        else return false;
        return true;
    }
    if (r.count() == 3) {
        if (r.is("GET") && r.at(2, "next")) nextFirings(r);
        else if (r.is("GET")) readTask(r, r.seg[2]);
        else if (r.is("PUT")) changeTask(r, r.seg[2]);
        else if (r.is("DELETE")) deleteTask(r, r.seg[2]);
        else return false;
        return true;
    }
    return false;
}

}  // namespace tvq
