#pragma once
#include "storage/RoutingGroupSub.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tvq {

// A named set of Dante subscriptions that can be captured, compared and applied.
struct RoutingGroup {
    std::string id; // UUID text
    std::string name;
    std::string description;
    bool isDefault = false;
    bool logEnabled = false;
    int64_t createdAt = 0; // Unix seconds
    int64_t updatedAt = 0; // Unix seconds; 0 is replaced by the time of the save
    std::vector<RoutingGroupSub> subs;
};

} // namespace tvq
