#pragma once
// Joins the subscriptions a browser sent with those captured from the devices.

#include "storage/RoutingGroupSub.h"

#include <vector>

namespace tvq {

// Appends the captured subscriptions whose receive channel the list does not name yet: a
// group holds one subscription per receive channel, and the one the browser sent wins.
void appendCapturedSubs(std::vector<RoutingGroupSub>& subs, std::vector<RoutingGroupSub> captured);

}  // namespace tvq
