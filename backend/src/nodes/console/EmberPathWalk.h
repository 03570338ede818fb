#pragma once
#include "core/DeviceExchanges.h"
#include "nodes/console/EmberTreeLimits.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvq::nodes {

// Levels one walk goes down at most: far deeper than any console's tree, while each level
// costs one exchange with the device.
constexpr std::size_t kMaxPathWalkLevels = 32;

struct EmberPathEntry {
    std::vector<int32_t> numericPath;
    std::string type; // as the tree shows it: "node", "integer", ...
};

// Finds the entry at a name path ("/Channel-1/Gain", the names as the tree shows them) without
// reading the whole tree: one GetDirectory for each node along the path, on a connection of
// its own that draws on `limits` as a tree request does. Nothing when a name is missing on the
// device, the path has more than kMaxPathWalkLevels segments or the entry or byte limits end
// the walk first. A connection that cannot be made, a directory request the device does not
// answer in time and a stop (through `stop`) leave as exceptions (FetchConnection::getDirectory).
std::optional<EmberPathEntry> walkToEmberPath(const std::string& host, uint16_t port, const std::string& namePath,
                                              const EmberTreeLimits& limits, DeviceExchanges::Group* stop = nullptr);

} // namespace tvq::nodes
