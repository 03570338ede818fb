/*
 * Keeps one subject per thread: each object takes over the one before it and puts it back at its
 * end, so nested objects must end in reverse order, on the thread that made them.
 */
#include "core/LogSubject.h"

#include <utility>

namespace tvq {

namespace {
thread_local LogSubject::Kind currentKindValue = LogSubject::Kind::None;
thread_local std::string currentIdValue;
} // namespace

LogSubject::LogSubject(Kind kind, std::string id)
    : previousKind_(currentKindValue), previousId_(std::move(currentIdValue)) {
    currentKindValue = kind;
    currentIdValue = std::move(id);
}

LogSubject::~LogSubject() {
    currentKindValue = previousKind_;
    currentIdValue = std::move(previousId_);
}

LogSubject::Kind LogSubject::currentKind() { return currentKindValue; }
const std::string& LogSubject::currentId() { return currentIdValue; }

} // namespace tvq
