#pragma once
#include "storage/TaskAction.h"

#include <cstdint>
#include <string>

namespace tvq {

// A cron-driven action that the scheduler fires.
struct ScheduledTask {
    std::string id; // UUID text
    std::string name;
    bool enabled = true;
    bool logEnabled = false;
    std::string cron;
    TaskAction action = TaskAction::RoutingGroup;
    std::string targetId; // routing-group: the group to apply
    std::string payload;  // routing-group: the apply mode; empty means "strict"
    int64_t lastTriggered = 0; // Unix seconds; 0 = never
    int64_t createdAt = 0;
    int64_t updatedAt = 0; // 0 is replaced by the time of the save
};

} // namespace tvq
