#include "script/js_thread_context.h"

#include <js/GCAPI.h>
#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/PropertyAndElement.h>
#include <js/Realm.h>
#include <js/Stack.h>
#include <js/friend/JSMEnvironment.h>
#include <jsapi.h>

#include <cstdio>

#include "common/run_log.h"
#include "script/compiled_scripts.h"
#include "script/js_error_report.h"
#include "script/script_function_set.h"
#include "script/script_run_env.h"

namespace velmora {

namespace {

constexpr size_t kStackMargin = 1024 * 1024;

const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

bool OnInterrupt(JSContext* cx) {
    ScriptRunEnv* env = RunEnvOf(cx);
    return env == nullptr || !env->stop.IsStopping();
}

// Small collection thresholds: runs leave a little garbage each, collected
// often and cheaply rather than piling up towards the heap limit.
constexpr uint32_t kAllocationThresholdMb = 2;
constexpr uint32_t kMaxNurseryBytes = 512 * 1024;
// A light script leaves so little per run that the engine's own trigger
// collects it only after tens of thousands of runs, most of an hour at ten
// runs a second. A shrinking collection this often keeps the heap, and the
// memory it holds from the system, flat.
constexpr int kRunsPerShrinkingCollection = 600;

}  // namespace

struct CJsThreadContext::SharedRealm {
    explicit SharedRealm(JSContext* cx) : global(cx), functions(cx), windowFunctions(cx) {}

    // A global with the standard classes, and the script functions defined once.
    static std::unique_ptr<SharedRealm> Create(JSContext* cx, const CScriptFunctionSet& natives) {
        auto shared = std::make_unique<SharedRealm>(cx);
        JS::RealmOptions options;
        shared->global = JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options);
        if (!shared->global) return nullptr;
        JSAutoRealm realm(cx, shared->global);
        shared->functions = JS_NewObjectWithGivenProto(cx, nullptr, nullptr);
        shared->windowFunctions = JS_NewPlainObject(cx);
        if (!JS::InitRealmStandardClasses(cx) || !shared->functions || !shared->windowFunctions ||
            !natives.DefineOn(cx, shared->functions) || !natives.DefineOn(cx, shared->windowFunctions)) {
            return nullptr;
        }
        return shared;
    }

    // The scope of one run: its variables land on it, and it inherits the
    // script functions, so a run that replaces one changes only itself.
    JSObject* NewRunScope(JSContext* cx) const {
        JS::RootedObject scope(cx, JS::NewJSMEnvironment(cx));
        if (!scope || !JS_SetPrototype(cx, scope, functions)) return nullptr;
        JS::RootedObject window(cx, JS_NewObjectWithGivenProto(cx, nullptr, windowFunctions));
        if (!window || !JS_DefineProperty(cx, scope, "window", window, JSPROP_ENUMERATE)) return nullptr;
        return scope;
    }

    JS::PersistentRootedObject global;
    JS::PersistentRootedObject functions;        // no prototype: other names resolve in the global
    JS::PersistentRootedObject windowFunctions;  // a plain object, as "window" was
    CCompiledScripts scripts;
};

ScriptRunEnv* RunEnvOf(JSContext* cx) { return static_cast<ScriptRunEnv*>(JS_GetContextPrivate(cx)); }

void PrintScriptError(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

CJsThreadContext::CJsThreadContext(size_t threadStackSize, const CScriptFunctionSet& functions) {
    m_cx = JS_NewContext(JS::DefaultHeapMaxBytes);
    if (m_cx == nullptr) return;
    JS_SetNativeStackQuota(m_cx, threadStackSize > 2 * kStackMargin ? threadStackSize - kStackMargin
                                                                    : threadStackSize / 2);
    JS_SetGCParameter(m_cx, JSGC_ALLOCATION_THRESHOLD, kAllocationThresholdMb);
    JS_SetGCParameter(m_cx, JSGC_MAX_NURSERY_BYTES, kMaxNurseryBytes);
    if (JS::InitSelfHostedCode(m_cx) && JS_AddInterruptCallback(m_cx, OnInterrupt)) {
        m_realm = SharedRealm::Create(m_cx, functions);
    }
}

CJsThreadContext::~CJsThreadContext() {
    m_realm.reset();
    if (m_cx != nullptr) JS_DestroyContext(m_cx);
}

void CJsThreadContext::RequestInterrupt() {
    if (m_cx != nullptr) JS_RequestInterruptCallback(m_cx);
}

size_t CJsThreadContext::HeapBytes() const { return m_cx != nullptr ? JS_GetGCParameter(m_cx, JSGC_BYTES) : 0; }

bool CJsThreadContext::Run(const std::string& text, ScriptRunEnv& env, const ErrorOutput& errors) {
    if (!Valid()) return false;
    JSContext* cx = m_cx;
    JS_SetContextPrivate(cx, &env);
    bool ok = false;
    {
        JSAutoRealm realm(cx, m_realm->global);
        JS::RootedObject scope(cx, m_realm->NewRunScope(cx));
        if (!scope) {
            // Collect what earlier runs left and try once more.
            JS_ClearPendingException(cx);
            JS_GC(cx);
            scope = m_realm->NewRunScope(cx);
        }
        if (!scope) {
            LogRunEvent(kLogError, "A script run could not start: the script engine is out of memory");
        } else {
            JS::RootedScript script(cx, m_realm->scripts.Get(cx, text));
            ok = script && JS::ExecuteInJSMEnvironment(cx, script, scope);
            if (!ok) ReportPendingError(cx, errors);
        }
        JS_ClearPendingException(cx);
    }
    JS_SetContextPrivate(cx, nullptr);
    if (++m_runsSinceShrink >= kRunsPerShrinkingCollection) {
        m_runsSinceShrink = 0;
        JS::PrepareForFullGC(cx);
        JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
    } else {
        JS_MaybeGC(cx);
    }
    return ok;
}

}  // namespace velmora
