/*
 * Maps task actions to their texts and back, with the routing group as the fallback in both
 * directions.
 */
#include "storage/TaskAction.h"

namespace tvq {

TaskAction parseTaskAction(const std::string& text)
{
    return text == "rule-destination" ? TaskAction::RuleDestination : TaskAction::RoutingGroup;
}

std::string taskActionName(TaskAction action)
{
    return action == TaskAction::RuleDestination ? "rule-destination" : "routing-group";
}

} // namespace tvq
