#pragma once
// Why a subscribe asked on this thread was not waited for: refused a place among the waits on its
// device (a flood of them), it was handed to a thread of the subscription manager's, or the
// service stopped before it was made. The source stays stored and is subscribed all the same;
// the route that stored it reads the reason through a SubscribeDeferral held around the store and
// tells its caller to come back rather than keep a worker for it.

#include <string>

namespace tvq {

class SubscribeDeferral {
public:
    // Listens on this thread until the object goes (restores an outer listener).
    SubscribeDeferral();
    ~SubscribeDeferral();
    SubscribeDeferral(const SubscribeDeferral&) = delete;
    SubscribeDeferral& operator=(const SubscribeDeferral&) = delete;

    // The first reason noted; empty when every subscribe was made or refused by its node.
    const std::string& reason() const { return reason_; }

    // Called where a subscribe is deferred; does nothing when nobody listens on this thread.
    static void note(const std::string& reason);

private:
    SubscribeDeferral* outer_;
    std::string reason_;
};

} // namespace tvq
