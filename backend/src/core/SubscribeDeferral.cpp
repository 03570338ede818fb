/*
 * Keeps a per-thread chain of nested listeners, so they must be destroyed in reverse order on
 * their own thread; a note reaches the innermost.
 */
#include "core/SubscribeDeferral.h"

namespace tvq {

namespace {
thread_local SubscribeDeferral* deferralListener = nullptr;
} // namespace

SubscribeDeferral::SubscribeDeferral() : outer_(deferralListener) { deferralListener = this; }

SubscribeDeferral::~SubscribeDeferral() { deferralListener = outer_; }

void SubscribeDeferral::note(const std::string& reason) {
    if (deferralListener && deferralListener->reason_.empty()) deferralListener->reason_ = reason;
}

} // namespace tvq
