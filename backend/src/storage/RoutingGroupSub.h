#pragma once
#include <string>

namespace tvq {

// One Dante subscription of a routing group: the receiving channel and its source.
// Within one group a receiving channel (rxDevice, rxChannel) has at most one source.
struct RoutingGroupSub {
    std::string kind; // "dante" is the only kind the scheduler applies
    std::string rxDevice;
    std::string rxChannel; // a channel name or a channel number as text
    std::string txDevice;
    std::string txChannel;

    RoutingGroupSub() = default;
    RoutingGroupSub(const RoutingGroupSub&) = default;
    RoutingGroupSub& operator=(const RoutingGroupSub&) = default;
    RoutingGroupSub(RoutingGroupSub&&) noexcept = default;
    RoutingGroupSub& operator=(RoutingGroupSub&&) noexcept = default;

    bool operator==(const RoutingGroupSub&) const = default;
};

} // namespace tvq
