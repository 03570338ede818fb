#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class JSObject;
class JSScript;
struct JSClass;
struct JSContext;
namespace JS {
class ReadOnlyCompileOptions;
}

namespace tvq {

struct JsSharedState;

// The JavaScript engine of the process: started once, shut down at exit, with one
// context per thread. Making a context costs milliseconds, so each thread keeps its own
// for its lifetime; script runs get the thread's shared global (see JsSharedGlobal) or a
// fresh one (see JsSandbox).
//
// Rules fire at device rates, so every global of a thread lives in one compartment: the
// collector sweeps the garbage of many runs as one zone, in short steps between runs
// instead of one long pause.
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

    // A fresh global of `cls` for one run, in the thread's compartment, with its object
    // and function prototypes made: the one readied by betweenRuns when there is one (no
    // script has run in it). A global is never used for a second run: every run gets its
    // own built-ins, so nothing one run changes can be seen by another. nullptr when the
    // engine cannot make it.
    static JSObject* freshGlobal(JSContext* cx, const JSClass* cls);

    // A new global of `cls` in the thread's compartment, with its object and function
    // prototypes made, after a full collection when the first try fails; nullptr when it
    // cannot be made. freshGlobal hands out the one made ahead before it asks for this.
    static JSObject* newGlobal(JSContext* cx, const JSClass* cls);

    // Starts a run on a global not taken from freshGlobal: the collection slice owed when
    // betweenRuns was not called after the last run.
    static void startRun(JSContext* cx);

    // The thread's shared-global state (owned by the context, released before it goes).
    static JsSharedState*& sharedState(JSContext* cx);

    // Work left from the last run on this thread, best done once its result has gone out:
    // a slice of garbage collection and the next run's global made ahead. Nothing on a
    // thread that never ran a script. A thread that does not call it gets the collection
    // slice at the start of its next run instead.
    // After a run that a bound stopped (a script that took all the memory or time it may),
    // the thread's whole context goes instead, and freed memory is given back to the system:
    // a context holds several megabytes, and such a run leaves its heap at its largest, on
    // every thread that ran one (the HTTP workers when rules are fired by hand).
    static void betweenRuns();

    // Ends a run on the thread's context: lifts the run's heap bound, and after a run that
    // hit the memory bound collects what it left, so that the next run starts with room.
    // `allocatedBytes` is what the thread allocated during the run (see HeapAccounting).
    // A run that a bound stopped (`stoppedByBound`, or `heldTooMuch`) retires the context:
    // betweenRuns destroys it once no sandbox of the thread is left, and the thread's next run
    // makes a new one.
    static void afterRun(JSContext* cx, bool heldTooMuch, std::uint64_t allocatedBytes,
                         bool stoppedByBound = false);

    // Contexts alive in the process (one per thread that ran a script).
    static int liveContexts();

    // Sandboxes alive on the calling thread: a context is never destroyed under one.
    static void sandboxMade();
    static void sandboxGone();

    // A collection of the runs' zone starts once the heap has grown by this much since the
    // last one, or runs have allocated this much outside it (the characters of long strings,
    // buffers: garbage the engine's own trigger would let reach tens of megabytes on every
    // thread), and goes on in slices of this length between runs.
    static constexpr std::size_t kCollectAfterBytes = 1024 * 1024;
    static constexpr int kSliceMicroseconds = 100;

    // Native stack a script may use.
    static constexpr std::size_t kStackBytes = 256 * 1024;
};

} // namespace tvq
