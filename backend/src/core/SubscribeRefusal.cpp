/*
 * Chains listeners per thread through outer_, so they must end in reverse order on the thread that
 * made them; notes reach the innermost.
 */
#include "core/SubscribeRefusal.h"

#include <utility>

namespace tvq {

namespace {
thread_local SubscribeRefusal* listening = nullptr;
} // namespace

SubscribeRefusal::SubscribeRefusal(bool retrying) : outer_(listening), retrying_(retrying) { listening = this; }

SubscribeRefusal::~SubscribeRefusal() { listening = outer_; }

void SubscribeRefusal::note(std::string reason) {
    if (!listening) return;
    // The latest note wins, flag included: noteUnanswered followed by note leaves a final refusal.
    listening->reason_ = std::move(reason);
    listening->unanswered_ = false;
}

void SubscribeRefusal::noteUnanswered(std::string reason) {
    if (!listening) return;
    listening->reason_ = std::move(reason);
    listening->unanswered_ = true;
}

bool SubscribeRefusal::retrying() {
    for (const SubscribeRefusal* l = listening; l; l = l->outer_)
        if (l->retrying_) return true;
    return false;
}

} // namespace tvq
