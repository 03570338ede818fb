/*
 * Keeps one place pointer per thread; nested scopes each restore the pointer they found on entry.
 */
#include "core/WorkerPlace.h"

namespace tvq {

namespace {
thread_local WorkerPlace* threadPlace = nullptr;
} // namespace

WorkerPlace* WorkerPlace::current() { return threadPlace; }

WorkerPlace::Scope::Scope(WorkerPlace& place) : previous_(threadPlace) { threadPlace = &place; }

WorkerPlace::Scope::~Scope() { threadPlace = previous_; }

} // namespace tvq
