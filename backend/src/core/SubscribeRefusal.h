#pragma once
// Why a node's subscribe just refused a path, in the node's own words. A node notes its reason
// on the calling thread right before it answers false; whoever called subscribe reads it
// through a SubscribeRefusal held around the call, so the reason reaches the user beside the
// source instead of only the log.
//
// A refusal is final (the path does not exist, the node cannot subscribe it) unless the node
// notes it as unanswered: its device did not answer in time, was away or busy, so the path may
// well be there. Such a subscribe is owed and made again once the device answers.

#include <string>

namespace tvq {

class SubscribeRefusal {
public:
    // Listens for a reason on this thread until the object goes (restores an outer listener).
    // `retrying`: the call is the paced retry of a subscribe owed since its device did not
    // answer, so the node asks its device again rather than answer from a failure it remembers.
    explicit SubscribeRefusal(bool retrying = false);
    ~SubscribeRefusal();
    SubscribeRefusal(const SubscribeRefusal&) = delete;
    SubscribeRefusal& operator=(const SubscribeRefusal&) = delete;

    // The reason noted during the call; empty when the node gave none.
    const std::string& reason() const { return reason_; }
    // The device did not answer: the subscribe is worth making again later.
    bool unanswered() const { return unanswered_; }

    // Called by a node inside subscribe; does nothing when nobody listens on this thread.
    static void note(std::string reason);
    // The same for a device that did not answer (in time, or at all).
    static void noteUnanswered(std::string reason);
    // True inside the paced retry of an owed subscribe (see the constructor), however deeply the
    // node's call is nested in it.
    static bool retrying();

private:
    SubscribeRefusal* outer_;
    std::string reason_;
    bool unanswered_ = false;
    bool retrying_;
};

} // namespace tvq
