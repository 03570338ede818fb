/*
 * Keeps a per-thread chain of listeners through outer_, so nested ones must end in reverse order
 * of their making.
 */
#include "core/SetRefusal.h"

#include "core/Utf8Cut.h"

namespace tvq {

namespace {
thread_local SetRefusal* listening = nullptr;
} // namespace

SetRefusal::SetRefusal() : outer_(listening) { listening = this; }

SetRefusal::~SetRefusal() { listening = outer_; }

void SetRefusal::noteLogged(Poco::Message::Priority priority, const std::string& text) {
    SetRefusal* listener = listening;
    // Poco gives graver priorities smaller numbers, so a value above PRIO_WARNING is milder than a
    // warning.
    if (!listener || priority > Poco::Message::PRIO_WARNING || !listener->reason_.empty()) return;
    listener->reason_.assign(text, 0, utf8CutLength(text, kMaxBytes));
}

} // namespace tvq
