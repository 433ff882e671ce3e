#include "script/js_thread_context.h"

#include <js/CompilationAndEvaluation.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/PropertyAndElement.h>
#include <js/Realm.h>
#include <js/SourceText.h>
#include <js/Stack.h>
#include <jsapi.h>

#include <cstdio>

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

void ReportPendingError(JSContext* cx, const CJsThreadContext::ErrorOutput& errors) {
    if (!JS_IsExceptionPending(cx)) return;  // a native answered false, or an interrupt
    JS::ExceptionStack exception(cx);
    if (!JS::StealPendingExceptionStack(cx, &exception)) return;
    JS::ErrorReportBuilder builder(cx);
    if (!builder.init(cx, exception, JS::ErrorReportBuilder::NoSideEffects)) {
        JS_ClearPendingException(cx);
        return;
    }
    const JSErrorReport* report = builder.report();
    const char* message = builder.toStringResult() ? builder.toStringResult().c_str() : "";
    const char* file = report != nullptr && report->filename != nullptr ? report->filename : "";
    const unsigned line = report != nullptr ? report->lineno : 0;
    char head[64];
    std::snprintf(head, sizeof head, ":%u\n", line);
    if (errors) errors(std::string("JS Error: ") + message + "\nFile: " + file + head);
}

bool DefineGlobals(JSContext* cx, JS::HandleObject global, const CScriptFunctionSet& functions) {
    if (!JS::InitRealmStandardClasses(cx) || !functions.DefineOn(cx, global)) return false;
    JS::RootedObject window(cx, JS_NewPlainObject(cx));
    return window && functions.DefineOn(cx, window) && JS_DefineProperty(cx, global, "window", window, JSPROP_ENUMERATE);
}

}  // namespace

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
    if (!JS::InitSelfHostedCode(m_cx) || !JS_AddInterruptCallback(m_cx, OnInterrupt)) {
        JS_DestroyContext(m_cx);
        m_cx = nullptr;
    }
}

CJsThreadContext::~CJsThreadContext() {
    if (m_cx != nullptr) JS_DestroyContext(m_cx);
}

void CJsThreadContext::RequestInterrupt() {
    if (m_cx != nullptr) JS_RequestInterruptCallback(m_cx);
}

bool CJsThreadContext::Run(const std::string& text, const CScriptFunctionSet& functions, ScriptRunEnv& env,
                           const ErrorOutput& errors) {
    if (m_cx == nullptr) return false;
    JSContext* cx = m_cx;
    JS_SetContextPrivate(cx, &env);
    bool ok = false;
    {
        JS::RealmOptions options;
        JS::RootedObject global(cx, JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
        if (global) {
            JSAutoRealm realm(cx, global);
            if (DefineGlobals(cx, global, functions)) {
                JS::CompileOptions compile(cx);
                compile.setFileAndLine(nullptr, 0);
                JS::SourceText<mozilla::Utf8Unit> source;
                JS::RootedValue result(cx);
                ok = source.init(cx, text.data(), text.size(), JS::SourceOwnership::Borrowed) &&
                     JS::Evaluate(cx, compile, source, &result);
            }
            if (!ok) ReportPendingError(cx, errors);
            JS_ClearPendingException(cx);
        }
    }
    JS_SetContextPrivate(cx, nullptr);
    JS_MaybeGC(cx);
    return ok;
}

}  // namespace velmora
