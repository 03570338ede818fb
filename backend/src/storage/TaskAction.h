#pragma once
#include <string>

namespace tvq {

// What a scheduled task does when it fires.
enum class TaskAction : int { RoutingGroup = 0, RuleDestination = 1 };

// "rule-destination" (exactly) gives RuleDestination; every other text gives RoutingGroup.
TaskAction parseTaskAction(const std::string& text);
// "rule-destination" for RuleDestination, "routing-group" for every other value.
std::string taskActionName(TaskAction action);

} // namespace tvq
