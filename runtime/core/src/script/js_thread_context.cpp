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

// The run's own scope: its variables land here, and the script functions and
// "window" are defined on it afresh, so a run that replaces one changes only itself.
JSObject* NewRunScope(JSContext* cx, const CScriptFunctionSet& functions) {
    JS::RootedObject scope(cx, JS::NewJSMEnvironment(cx));
    if (!scope || !functions.DefineOn(cx, scope)) return nullptr;
    JS::RootedObject window(cx, JS_NewPlainObject(cx));
    if (!window || !functions.DefineOn(cx, window) || !JS_DefineProperty(cx, scope, "window", window, JSPROP_ENUMERATE)) {
        return nullptr;
    }
    return scope;
}

}  // namespace

struct CJsThreadContext::SharedRealm {
    SharedRealm(JSContext* cx, JSObject* globalObject) : global(cx, globalObject) {}
    JS::PersistentRootedObject global;
    CCompiledScripts scripts;
};

ScriptRunEnv* RunEnvOf(JSContext* cx) { return static_cast<ScriptRunEnv*>(JS_GetContextPrivate(cx)); }

void PrintScriptError(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

CJsThreadContext::CJsThreadContext(size_t threadStackSize) {
    m_cx = JS_NewContext(JS::DefaultHeapMaxBytes);
    if (m_cx == nullptr) return;
    JS_SetNativeStackQuota(m_cx, threadStackSize > 2 * kStackMargin ? threadStackSize - kStackMargin
                                                                    : threadStackSize / 2);
    if (!JS::InitSelfHostedCode(m_cx) || !JS_AddInterruptCallback(m_cx, OnInterrupt)) return;
    JS::RealmOptions options;
    JS::RootedObject global(m_cx, JS_NewGlobalObject(m_cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
    if (!global) return;
    JSAutoRealm realm(m_cx, global);
    if (JS::InitRealmStandardClasses(m_cx)) m_realm = std::make_unique<SharedRealm>(m_cx, global);
}

CJsThreadContext::~CJsThreadContext() {
    m_realm.reset();
    if (m_cx != nullptr) JS_DestroyContext(m_cx);
}

void CJsThreadContext::RequestInterrupt() {
    if (m_cx != nullptr) JS_RequestInterruptCallback(m_cx);
}

size_t CJsThreadContext::HeapBytes() const { return m_cx != nullptr ? JS_GetGCParameter(m_cx, JSGC_BYTES) : 0; }

bool CJsThreadContext::Run(const std::string& text, const CScriptFunctionSet& functions, ScriptRunEnv& env,
                           const ErrorOutput& errors) {
    if (!Valid()) return false;
    JSContext* cx = m_cx;
    JS_SetContextPrivate(cx, &env);
    bool ok = false;
    {
        JSAutoRealm realm(cx, m_realm->global);
        JS::RootedObject scope(cx, NewRunScope(cx, functions));
        if (!scope) {
            // Collect what earlier runs left and try once more.
            JS_ClearPendingException(cx);
            JS_GC(cx);
            scope = NewRunScope(cx, functions);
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
    JS_MaybeGC(cx);
    return ok;
}

}  // namespace velmora
