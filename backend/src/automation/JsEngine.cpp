#include "automation/JsEngine.h"

// GCC 12 takes the engine's stack rooting for a dangling pointer (see JsSandbox.cpp).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

#include "automation/JsSharedGlobal.h"
#include "automation/ScriptWatchdog.h"
#include "core/FreeMemory.h"

#include "automation/SanitizerBuild.h"

#include <js/CompilationAndEvaluation.h>
#include <js/CompileOptions.h>
#include <js/ContextOptions.h>
#include <js/GCAPI.h>
#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/MemoryCallbacks.h>
#include <js/Promise.h>
#include <js/Object.h>
#include <js/Realm.h>
#include <js/RealmOptions.h>
#include <js/SliceBudget.h>
#include <js/SourceText.h>
#include <js/Stack.h>
#include <jsapi.h>
#include <jsfriendapi.h>
#include <mozilla/TimeStamp.h>

#include <memory>
#include <mutex>
#include <optional>

namespace tvq {

namespace {

// Sanitizer builds instrument every native frame, so the same script needs several times
// the stack there.
constexpr std::size_t kStackQuota = JsEngine::kStackBytes * (kSanitizerBuild ? 4 : 1);

// Process-wide start and shut-down of the engine. The engine must be shut down after
// the last context is gone and before the process exits; thread-local contexts of the
// main thread are destroyed before this static object.
class Process {
public:
    static Process& get() {
        static Process process;
        return process;
    }
    bool ok() const { return ok_; }
    void contextMade() { ++contexts_; }
    void contextGone() { --contexts_; }
    int contexts() const { return contexts_.load(); }

    ~Process() {
        // A context still alive on another thread makes shut-down unsafe.
        if (ok_ && contexts_.load() == 0) JS_ShutDown();
    }

private:
    Process() : ok_(JS_Init()) {}
    bool ok_;
    std::atomic<int> contexts_{0};
};

// Promise reactions are never run: a script that returns a promise gets no later turn,
// and no job of one run is kept for the next.
class DiscardingJobQueue : public JS::JobQueue {
public:
    JSObject* getIncumbentGlobal(JSContext* cx) override { return JS::CurrentGlobalOrNull(cx); }
    bool enqueuePromiseJob(JSContext*, JS::HandleObject, JS::HandleObject, JS::HandleObject,
                           JS::HandleObject) override {
        return true;
    }
    void runJobs(JSContext*) override {}
    bool empty() const override { return true; }

private:
    js::UniquePtr<SavedJobQueue> saveJobQueue(JSContext*) override {
        return js::UniquePtr<SavedJobQueue>(js_new<SavedJobQueue>());
    }
};

// The home global holds nothing a script can reach; it only anchors the compartment.
const JSClassOps kHomeOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             JS_GlobalObjectTraceHook};
const JSClass kHomeClass = {"TolvareenScriptHome", JSCLASS_GLOBAL_FLAGS, &kHomeOps, nullptr, nullptr, nullptr};

struct ThreadContext {
    JSContext* cx = nullptr;
    JsEngine::RunState state;
    DiscardingJobQueue jobs;
    std::optional<JS::PersistentRootedObject> home;
    std::optional<JS::PersistentRootedObject> spare; // the next run's global, made ahead
    const JSClass* spareClass = nullptr;
    bool settled = true; // betweenRuns ran since the last global was handed out
    JsSharedState* shared = nullptr;
    uint32_t heapAfterCollection = 0;
    uint64_t allocatedSinceCollection = 0; // by runs, outside the engine's own heap count
    unsigned collections = 0;
    bool retire = false; // a bound stopped a run: the context goes after it (see betweenRuns)

    ThreadContext() {
        Process& process = Process::get();
        if (!process.ok()) return;
        JSContext* made = JS_NewContext(16u * 1024u * 1024u);
        if (!made) return;
        process.contextMade();
        cx = made;
        JS::ContextOptionsRef(cx).setWasm(false).setAsmJS(false);
        if (!JS::InitSelfHostedCode(cx)) {
            destroy();
            return;
        }
        JS_SetNativeStackQuota(cx, kStackQuota);
        JS::SetJobQueue(cx, &jobs);
        JS_SetContextPrivate(cx, this);
        JS_AddInterruptCallback(cx, &ThreadContext::onInterrupt);
        JS::SetOutOfMemoryCallback(cx, &ThreadContext::onOutOfMemory, this);
        JS_SetGCCallback(cx, &ThreadContext::onGC, nullptr);
        JS_SetGCParameter(cx, JSGC_INCREMENTAL_GC_ENABLED, 1);
        JS::RealmOptions options;
        JSObject* global = JS_NewGlobalObject(cx, &kHomeClass, nullptr, JS::DontFireOnNewGlobalHook, options);
        if (!global) {
            destroy();
            return;
        }
        home.emplace(cx, global);
        heapAfterCollection = JS_GetGCParameter(cx, JSGC_BYTES);
    }
    ~ThreadContext() { destroy(); }

    void destroy() {
        if (!cx) return;
        JsSharedGlobal::release(shared);
        shared = nullptr;
        spare.reset();
        home.reset();
        JS_DestroyContext(cx);
        cx = nullptr;
        Process::get().contextGone();
    }

    static void onGC(JSContext* cx, JSGCStatus status, JS::GCReason, void*) {
        if (status != JSGC_END) return;
        if (auto* self = static_cast<ThreadContext*>(JS_GetContextPrivate(cx))) {
            self->heapAfterCollection = JS_GetGCParameter(cx, JSGC_BYTES);
            self->allocatedSinceCollection = 0;
        }
    }

    // The engine ran out of memory during a run: its heap reached the run's bound (or a
    // block was refused). That is the run's memory limit, whichever allocation met it, and
    // the run stops as the watchdog would stop it; the script cannot catch it and go on.
    static void onOutOfMemory(JSContext*, void* data) {
        auto* self = static_cast<ThreadContext*>(data);
        if (!self->state.running) return;
        int none = ScriptWatchdog::None;
        self->state.stopReason.compare_exchange_strong(none, ScriptWatchdog::Memory);
    }

    // Continues the script unless the watchdog asked this run to stop; a stop cannot be
    // caught by the script.
    static bool onInterrupt(JSContext* cx) {
        auto* self = static_cast<ThreadContext*>(JS_GetContextPrivate(cx));
        return !(self && self->state.running && self->state.stopReason.load() != 0);
    }
};

thread_local std::unique_ptr<ThreadContext> tlsContext;
thread_local int tlsSandboxes = 0;

} // namespace

JSContext* JsEngine::threadContext() {
    if (!tlsContext || !tlsContext->cx) tlsContext = std::make_unique<ThreadContext>();
    return tlsContext->cx;
}

JsEngine::RunState& JsEngine::runState(JSContext* cx) {
    return static_cast<ThreadContext*>(JS_GetContextPrivate(cx))->state;
}

namespace {

ThreadContext& threadOf(JSContext* cx) { return *static_cast<ThreadContext*>(JS_GetContextPrivate(cx)); }

js::SliceBudget sliceBudget() {
    return js::SliceBudget(mozilla::TimeDuration::FromMicroseconds(JsEngine::kSliceMicroseconds));
}

} // namespace

namespace {

JSObject* makeGlobal(JSContext* cx, ThreadContext& thread, const JSClass* cls) {
    JS::RealmOptions options;
    options.creationOptions().setExistingCompartment(*thread.home);
    JS::RootedObject global(cx, JS_NewGlobalObject(cx, cls, nullptr, JS::FireOnNewGlobalHook, options));
    if (!global) return nullptr;
    JSAutoRealm inRealm(cx, global);
    // Every run needs both: the script is a function, and looking up any global name
    // makes the object prototype of a lazily filled global.
    if (!JS::GetRealmObjectPrototype(cx) || !JS::GetRealmFunctionPrototype(cx)) return nullptr;
    return global;
}

void collectAll(JSContext* cx) {
    if (JS::IsIncrementalGCInProgress(cx)) JS::FinishIncrementalGC(cx, JS::GCReason::API);
    JS::PrepareForFullGC(cx);
    JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
}

void collectBetweenRuns(JSContext* cx, ThreadContext& thread) {
    if (JS::IsIncrementalGCInProgress(cx)) {
        JS::IncrementalGCSlice(cx, JS::GCReason::API, sliceBudget());
        return;
    }
    if (JS_GetGCParameter(cx, JSGC_BYTES) < thread.heapAfterCollection + JsEngine::kCollectAfterBytes &&
        thread.allocatedSinceCollection < JsEngine::kCollectAfterBytes)
        return;
    // Mostly the runs' zone alone; now and then everything, so that names a script made
    // into atoms do not pile up.
    if (++thread.collections % 8 == 0) JS::PrepareForFullGC(cx);
    else JS::PrepareZoneForGC(cx, JS::GetObjectZone(*thread.home));
    JS::StartIncrementalGC(cx, JS::GCOptions::Normal, JS::GCReason::API, sliceBudget());
}

} // namespace

JSObject* JsEngine::freshGlobal(JSContext* cx, const JSClass* cls) {
    startRun(cx);
    ThreadContext& thread = threadOf(cx);
    thread.spareClass = cls;
    JSObject* global = nullptr;
    if (thread.spare && JS::GetClass(thread.spare->get()) == cls) global = thread.spare->get();
    thread.spare.reset();
    return global ? global : newGlobal(cx, cls);
}

int JsEngine::liveContexts() { return Process::get().contexts(); }

void JsEngine::sandboxMade() { ++tlsSandboxes; }

void JsEngine::sandboxGone() { --tlsSandboxes; }

void JsEngine::afterRun(JSContext* cx, bool heldTooMuch, std::uint64_t allocatedBytes, bool stoppedByBound) {
    threadOf(cx).allocatedSinceCollection += allocatedBytes;
    if (heldTooMuch || stoppedByBound) threadOf(cx).retire = true;
    // The heap bound is for the run alone: making the next global must never meet it.
    JS_SetGCParameter(cx, JSGC_MAX_BYTES, UINT32_MAX);
    // Objects a WeakRef handed out are kept alive only until the end of the run.
    JS::ClearKeptObjects(cx);
    // What a run stopped at the memory bound held (a big buffer) is given back at once.
    if (heldTooMuch) JS_GC(cx, JS::GCReason::API);
}

void JsEngine::betweenRuns() {
    if (!tlsContext || !tlsContext->cx) return;
    ThreadContext& thread = *tlsContext;
    JSContext* cx = thread.cx;
    if (thread.state.running) return; // called from inside a run: the outer run finishes first
    if (thread.retire) {
        if (tlsSandboxes > 0) return; // a sandbox still holds its global: the next call retires it
        tlsContext.reset();
        releaseFreeMemory();
        return;
    }
    collectBetweenRuns(cx, thread);
    thread.settled = true;
    if (thread.spare || !thread.spareClass) return;
    JSObject* global = makeGlobal(cx, thread, thread.spareClass);
    if (!global) {
        JS_ClearPendingException(cx);
        return;
    }
    thread.spare.emplace(cx, global);
}

JSObject* JsEngine::newGlobal(JSContext* cx, const JSClass* cls) {
    ThreadContext& thread = threadOf(cx);
    JSObject* global = makeGlobal(cx, thread, cls);
    if (global) return global;
    // Garbage left by earlier runs may fill the heap; a full collection makes room.
    JS_ClearPendingException(cx);
    collectAll(cx);
    global = makeGlobal(cx, thread, cls);
    if (!global) JS_ClearPendingException(cx);
    return global;
}

void JsEngine::startRun(JSContext* cx) {
    ThreadContext& thread = threadOf(cx);
    if (!thread.settled) collectBetweenRuns(cx, thread);
    thread.settled = false;
}

JsSharedState*& JsEngine::sharedState(JSContext* cx) { return threadOf(cx).shared; }

} // namespace tvq
