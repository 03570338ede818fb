#include "core/SubscribeRefusal.h"

#include <utility>

namespace tvq {

namespace {
thread_local SubscribeRefusal* listening = nullptr;
} // namespace

SubscribeRefusal::SubscribeRefusal() : outer_(listening) { listening = this; }

SubscribeRefusal::~SubscribeRefusal() { listening = outer_; }

void SubscribeRefusal::note(std::string reason) {
    if (listening) listening->reason_ = std::move(reason);
}

} // namespace tvq
