#pragma once
#include <atomic>
#include <cstddef>

struct JSContext;

namespace tvq {

// The JavaScript engine of the process: started once, shut down at exit, with one
// context per thread. Making a context costs milliseconds, so each thread keeps its own
// for its lifetime; each script run gets a fresh global in it (see JsSandbox).
class JsEngine {
public:
    // What a thread's context knows about the run in progress on it.
    struct RunState {
        std::atomic<int> stopReason{0}; // ScriptWatchdog::Reason
        bool running = false;
    };

    // The calling thread's context, made on first use; nullptr when the engine cannot
    // start or the context cannot be made (asked again on the next call).
    static JSContext* threadContext();
    // The run state of a context made by threadContext.
    static RunState& runState(JSContext* cx);

    // Native stack a script may use.
    static constexpr std::size_t kStackBytes = 256 * 1024;
};

} // namespace tvq
