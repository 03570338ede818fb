/*
 * Checks Lua code with luaCodeProblem and, if a problem is found, sends the 400 reply with its
 * text and line itself, so a caller that gets true must not reply again.
 */
#include "api/LuaCodeRefusal.h"

#include "api/ApiReply.h"
#include "automation/LuaCodeCheck.h"

#include <Poco/JSON/Object.h>

namespace tvq {

bool refusedAsLua(ApiRequest& r, const std::string& code) {
    Poco::Logger& logger = r.services.logger ? *r.services.logger : Poco::Logger::get("tvq.api");
    const auto problem = luaCodeProblem(*r.services.globalVars, *r.services.nodeManager, logger, code);
    if (!problem) return false;
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    reply->set("error", problem->text());
    reply->set("line", problem->line);
    reply->set("ok", false);
    sendJsonObject(r.response, 400, reply);
    return true;
}

}  // namespace tvq
