/*
 * Merges two subscription lists by receive device and channel. The first entry for a pair stays,
 * so repeats within the captured list are dropped too.
 */
#include "api/CapturedSubs.h"

#include <set>
#include <string>
#include <utility>

namespace tvq {

void appendCapturedSubs(std::vector<RoutingGroupSub>& subs, std::vector<RoutingGroupSub> captured) {
    std::set<std::pair<std::string, std::string>> taken;
    for (const RoutingGroupSub& s : subs) taken.emplace(s.rxDevice, s.rxChannel);
    for (RoutingGroupSub& s : captured)
        if (taken.emplace(s.rxDevice, s.rxChannel).second) subs.push_back(std::move(s));
}

}  // namespace tvq
