#include "automation/JsEngine.h"

#include "automation/ScriptWatchdog.h"

#include <js/ContextOptions.h>
#include <js/GCAPI.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/Promise.h>
#include <js/Stack.h>
#include <jsapi.h>

#include <memory>
#include <mutex>

namespace tvq {

namespace {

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

struct ThreadContext {
    JSContext* cx = nullptr;
    JsEngine::RunState state;
    DiscardingJobQueue jobs;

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
        JS_SetNativeStackQuota(cx, JsEngine::kStackBytes);
        JS::SetJobQueue(cx, &jobs);
        JS_SetContextPrivate(cx, this);
        JS_AddInterruptCallback(cx, &ThreadContext::onInterrupt);
        JS_SetGCCallback(cx, &ThreadContext::onGC, nullptr);
    }
    ~ThreadContext() { destroy(); }

    void destroy() {
        if (!cx) return;
        JS_DestroyContext(cx);
        cx = nullptr;
        Process::get().contextGone();
    }

    // A collection gives back what earlier runs held: the next run's memory baseline must
    // be measured after it.
    static void onGC(JSContext*, JSGCStatus status, JS::GCReason, void*) {
        if (status == JSGC_END) ScriptWatchdog::instance().heapChanged();
    }

    // Continues the script unless the watchdog asked this run to stop; a stop cannot be
    // caught by the script.
    static bool onInterrupt(JSContext* cx) {
        auto* self = static_cast<ThreadContext*>(JS_GetContextPrivate(cx));
        return !(self && self->state.running && self->state.stopReason.load() != 0);
    }
};

thread_local std::unique_ptr<ThreadContext> tlsContext;

} // namespace

JSContext* JsEngine::threadContext() {
    if (!tlsContext || !tlsContext->cx) tlsContext = std::make_unique<ThreadContext>();
    return tlsContext->cx;
}

JsEngine::RunState& JsEngine::runState(JSContext* cx) {
    return static_cast<ThreadContext*>(JS_GetContextPrivate(cx))->state;
}

} // namespace tvq
