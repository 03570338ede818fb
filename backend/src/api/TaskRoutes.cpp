// Scheduled tasks: stored in the database only; the scheduler reads them on its next pass.

#include "api/ApiReply.h"
#include "api/ApiRoutes.h"
#include "api/RouteSupport.h"
#include "automation/CronMatch.h"
#include "core/InputChecks.h"
#include "service/JsonFields.h"
#include "storage/Database.h"

namespace tvq {

namespace {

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

void listTasks(ApiRequest& r) {
    Poco::JSON::Array::Ptr list = new Poco::JSON::Array;
    for (const ScheduledTask& task : r.services.database->loadScheduledTasks()) list->add(scheduledTaskJson(task));
    sendJsonArray(r.response, 200, list);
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
    ScheduledTask task;
    if (!db.loadScheduledTask(id, task)) return sendError(r.response, 404, "task not found");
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

void deleteTask(ApiRequest& r, const std::string& id) {
    if (storedOrRefused(r, r.services.database->deleteScheduledTask(id), "delete failed"))
        sendJsonText(r.response, 200, R"({"ok":true})");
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
        if (r.is("GET")) readTask(r, r.seg[2]);
        else if (r.is("PUT")) changeTask(r, r.seg[2]);
        else if (r.is("DELETE")) deleteTask(r, r.seg[2]);
        else return false;
        return true;
    }
    return false;
}

}  // namespace tvq
