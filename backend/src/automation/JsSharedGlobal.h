#pragma once
#include <cstdint>
#include <string>
#include <unordered_set>

class JSFunction;
class JSObject;
struct JSClass;
struct JSContext;
namespace JS {
class ReadOnlyCompileOptions;
}

namespace tvq {

struct JsSharedState;

// One global per thread that runs share, so that a run does not pay for a realm of its
// own. It is safe to share because nothing shared can carry anything from one run to the
// next:
// - every built-in object it can reach (through properties, getters, setters, prototypes,
//   and the intrinsics only instances lead to) is frozen when the global is made;
// - the global's own bindings are read-only and permanent but for the API objects'; the
//   global itself stays open for the run's own globals, and after each run whatever the run
//   added is deleted and the rest is checked to be as made (the same keys in the same order,
//   the API objects' bindings, prototype, extensibility);
// - state kept outside properties is reset: the RegExp legacy statics, Math.random's seed;
// - a run's code is a function body, so it cannot declare anything in the global scope.
// A run that leaves anything the check finds changed, or that could have marked a frozen
// object in a way no check sees (a private name in dynamically made code), spoils the
// global: it is dropped, never repaired, and the next run gets a new one made the same way,
// so no later run can tell (but by time) that an earlier one spoiled it.
class JsSharedGlobal {
public:
    // Hooks of the embedding's global class.
    struct Hooks {
        // Defines what the embedding adds to a global before it is frozen.
        bool (*prepare)(JSContext* cx, JSObject* global);
        // Marks the global shared once frozen: from then on it resolves no built-in lazily.
        void (*seal)(JSObject* global);
    };

    // Whether `source` may run on the shared global: not when it names a private member (a
    // property of the source alone) or would run inside another run on it.
    static bool mayShare(JSContext* cx, const std::string& source);

    // The thread's shared global of `cls` for a run, made when there is none; nullptr with
    // no exception pending when it cannot be made. Every run that got it ends with restore.
    static JSObject* acquire(JSContext* cx, const JSClass* cls, const Hooks& hooks);

    // Gives the global back unused: no run happened on it since acquire.
    static void giveBack(JSContext* cx);

    // The frozen function of `source` in the shared global's realm (the current realm),
    // compiled once per thread and source while the global lives; nullptr with an
    // exception pending when it does not compile.
    static JSFunction* function(JSContext* cx, const JS::ReadOnlyCompileOptions& options, const std::string& source);

    // Ends a run on the shared global: removes what it added and checks the
    // rest. False when the global was spoiled (and has been dropped).
    static bool restore(JSContext* cx);

    // The string keys the shared global has of its own between runs.
    static const std::unordered_set<std::string>* ownNames(JSContext* cx);

    // How many shared globals this thread has made, and dropping the one it has (the next
    // run gets a new one): for tests.
    static uint64_t globalsMade(JSContext* cx);
    static void drop(JSContext* cx);

    // The thread's shared state, released before its context is destroyed.
    static void release(JsSharedState* state);
};

// A run's code as the body of a function of no arguments in the current realm; nullptr
// with an exception pending when it does not compile.
JSFunction* compileRuleFunction(JSContext* cx, const JS::ReadOnlyCompileOptions& options, const std::string& source);

} // namespace tvq
