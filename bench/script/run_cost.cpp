/*
 * Measures the mean time of one script run in two ways: in a context that is kept between runs,
 * and in a new global that is set up and compiled for every run. TimeRuns is shared by both and
 * takes the way as a template parameter, so host, clock, thread and warm-up are the same. A runner
 * is made, used and destroyed on the script thread, since a SpiderMonkey context belongs to one
 * thread. The result travels back to the caller through a promise.
 */
#include "run_cost.h"

#include <js/CompilationAndEvaluation.h>
#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/PropertyAndElement.h>
#include <js/Realm.h>
#include <js/SourceText.h>
#include <jsapi.h>

#include <chrono>
#include <future>

#include "bench_host.h"
#include "jsengine/js_platform.h"
#include "jsengine/script_thread.h"
#include "script/js_thread_context.h"
#include "script/script_clock.h"
#include "script/script_function_set.h"
#include "script/script_run_env.h"

namespace velmora::bench {
namespace {

using Clock = std::chrono::steady_clock;

const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

// Keeps one context for all runs, so work done by the warm-up run need not be repeated in the
// timed ones. Text and environment are held by reference and must outlive the runner.
class SharedContextRunner {
public:
    SharedContextRunner(const std::string& text, ScriptRunEnv& env) : m_text(text), m_env(env) {}
    bool Run() { return m_context.Run(m_text, m_env, PrintScriptError); }

private:
    const std::string& m_text;
    ScriptRunEnv& m_env;
    CJsThreadContext m_context{CScriptThread::kStackSize, StandardScriptFunctions()};
};

class FreshGlobalRunner {
public:
    FreshGlobalRunner(const std::string& text, ScriptRunEnv& env)
        : m_text(text), m_cx(JS_NewContext(JS::DefaultHeapMaxBytes)) {
        // The context's private pointer is also the sign of a complete set-up: it stays null if
        // the self-hosted code fails to load, and Run then returns false.
        if (m_cx != nullptr && JS::InitSelfHostedCode(m_cx)) JS_SetContextPrivate(m_cx, &env);
    }
    ~FreshGlobalRunner() {
        if (m_cx != nullptr) JS_DestroyContext(m_cx);
    }
    // A copy would destroy the same context twice.
    FreshGlobalRunner(const FreshGlobalRunner&) = delete;
    FreshGlobalRunner& operator=(const FreshGlobalRunner&) = delete;

    bool Run() {
        if (m_cx == nullptr || JS_GetContextPrivate(m_cx) == nullptr) return false;
        JS::RealmOptions options;
        JS::RootedObject global(m_cx, JS_NewGlobalObject(m_cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
        const bool ok = global && Evaluate(global);
        // An exception left pending by a failed script would carry over into the next run.
        JS_ClearPendingException(m_cx);
        // Lets the collector free the globals of earlier runs; this run's global is still rooted
        // here. The time it takes counts as part of the run.
        JS_MaybeGC(m_cx);
        return ok;
    }

private:
    bool Evaluate(JS::HandleObject global) {
        // Classes, functions and script must be created inside the new global's realm, so it is
        // entered first.
        JSAutoRealm realm(m_cx, global);
        if (!JS::InitRealmStandardClasses(m_cx) || !m_functions.DefineOn(m_cx, global)) return false;
        // The functions are defined a second time on "window", so a script can call them with or
        // without that prefix.
        JS::RootedObject window(m_cx, JS_NewPlainObject(m_cx));
        if (!window || !m_functions.DefineOn(m_cx, window) ||
            !JS_DefineProperty(m_cx, global, "window", window, JSPROP_ENUMERATE)) {
            return false;
        }
        JS::CompileOptions compile(m_cx);
        compile.setFileAndLine(nullptr, 0);
        JS::SourceText<mozilla::Utf8Unit> source;
        JS::RootedValue result(m_cx);
        // Borrowed means the engine reads m_text in place without owning it. A script that does
        // not compile or throws gives false and counts as a failure.
        return source.init(m_cx, m_text.data(), m_text.size(), JS::SourceOwnership::Borrowed) &&
               JS::Evaluate(m_cx, compile, source, &result);
    }

    const std::string& m_text;
    JSContext* m_cx;
    const CScriptFunctionSet m_functions = StandardScriptFunctions();
};

// Times `runs` runs after one warm-up, on a script thread that holds the runner.
template <typename Runner>
RunCost TimeRuns(const std::string& text, int runs) {
    BenchHost host;
    CSystemScriptClock clock;
    std::promise<RunCost> result;
    CScriptThread thread;
    thread.Start([&](CStopSignal& stop) {
        RunCost cost;
        if (AcquireJsPlatform()) {
            ScriptRunEnv env{host, clock, stop};
            Runner runner(text, env);
            // The warm-up's result is ignored and its time, including any first compile, stays out
            // of the mean.
            runner.Run();
            const auto start = Clock::now();
            for (int i = 0; i < runs; ++i) cost.failures += runner.Run() ? 0 : 1;
            // Failed runs count in the mean too, and `runs` must be above 0: 300 ms over 2,000
            // runs give 150 us.
            cost.microseconds = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / runs;
            cost.runs = runs;
        }
        // Set even when the platform could not be acquired, as get() below would otherwise wait
        // forever.
        result.set_value(cost);
    });
    const RunCost cost = result.get_future().get();
    thread.Stop();
    return cost;
}

}  // namespace

RunCost SharedContextRunCost(const std::string& text, int runs) { return TimeRuns<SharedContextRunner>(text, runs); }

RunCost FreshGlobalRunCost(const std::string& text, int runs) { return TimeRuns<FreshGlobalRunner>(text, runs); }

}  // namespace velmora::bench
