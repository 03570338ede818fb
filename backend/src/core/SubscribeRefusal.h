#pragma once
// Why a node's subscribe just refused a path, in the node's own words. A node notes its reason
// on the calling thread right before it answers false; whoever called subscribe reads it
// through a SubscribeRefusal held around the call, so the reason reaches the user beside the
// source instead of only the log.

#include <string>

namespace tvq {

class SubscribeRefusal {
public:
    // Listens for a reason on this thread until the object goes (restores an outer listener).
    SubscribeRefusal();
    ~SubscribeRefusal();
    SubscribeRefusal(const SubscribeRefusal&) = delete;
    SubscribeRefusal& operator=(const SubscribeRefusal&) = delete;

    // The reason noted during the call; empty when the node gave none.
    const std::string& reason() const { return reason_; }

    // Called by a node inside subscribe; does nothing when nobody listens on this thread.
    static void note(std::string reason);

private:
    SubscribeRefusal* outer_;
    std::string reason_;
};

} // namespace tvq
