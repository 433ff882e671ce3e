/*
 * Compiles script texts on one engine thread and hands the outcome back to the calling thread.
 * Check starts the thread when first needed, then Worker::Compile posts a request and sleeps until
 * Serve has stored an answer. Two locks share the work: m_checkLock admits one caller at a time,
 * so a single request slot is enough, and the worker's own lock guards that slot, the answer and
 * the flags. Once stopped, the thread is not started again.
 */
#include "scriptcheck/script_syntax_check.h"

#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/Realm.h>
#include <jsapi.h>

#include <condition_variable>

#include "jsengine/script_compile.h"
#include "jsengine/script_thread.h"

namespace velmora::tool {

namespace {

using namespace std::chrono_literals;

// Held back from the engine's stack quota, so that runaway nesting in a script meets the engine's
// limit before the thread's real stack ends.
constexpr size_t kStackMargin = 1024 * 1024;

const JSClass kCheckGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps,
                                   nullptr,  nullptr,              nullptr};

// Line `number` (from 1) of the text; CR LF, CR and LF each end a line, as
// the engine counts them.
std::string LineOfText(const std::string& text, int number) {
    size_t start = 0;
    for (int line = 1; line < number; ++line) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) return {};
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    // On the last line the search gives npos; the length is then larger than the rest of the text,
    // and substr cuts it to what is there.
    return text.substr(start, text.find_first_of("\r\n", start) - start);
}

// The pending compile error, taken off the context.
ScriptSyntaxResult TakeCompileError(JSContext* cx, const std::string& text) {
    ScriptSyntaxResult result;
    result.passed = false;
    JS::ExceptionStack exception(cx);
    if (JS_IsExceptionPending(cx) && JS::StealPendingExceptionStack(cx, &exception)) {
        JS::ErrorReportBuilder builder(cx);
        // NoSideEffects keeps the engine from running script code while it words the error.
        if (builder.init(cx, exception, JS::ErrorReportBuilder::NoSideEffects) && builder.report() != nullptr) {
            result.reported = true;
            result.description = builder.toStringResult() ? builder.toStringResult().c_str() : "";
            result.line = static_cast<int>(builder.report()->lineno) + 1;  // the compile counts from 0
            result.lineText = LineOfText(text, result.line);
        }
    }
    // Also covers an exception that could not be stolen; left pending, it would leak into the next
    // compile on this context.
    JS_ClearPendingException(cx);
    return result;
}

ScriptSyntaxResult CompileOnly(JSContext* cx, const std::string& text) {
    ScriptSyntaxResult result;
    {
        JS::RootedScript script(cx, CompileScriptText(cx, text));
        if (!script) result = TakeCompileError(cx, text);
    }
    // Runs after the block above has unrooted the script, so the collector is free to reclaim it.
    JS_MaybeGC(cx);
    return result;
}

}  // namespace

std::string SyntaxErrorMessage(const ScriptSyntaxResult& result) {
    std::string message = result.description + ":Line:" + std::to_string(result.line);
    if (!result.lineText.empty()) message += "\n" + result.lineText;
    return message;
}

// The engine thread: its context compiles what Check hands over.
struct CScriptSyntaxChecker::Worker {
    bool Start() {
        return thread.Start([this](CStopSignal& stop) { Run(stop); },
                            [this] {
                                // Taking the lock first means the notification cannot fall between
                                // Serve's test of its condition and its going to sleep.
                                std::lock_guard guard(lock);
                                wake.notify_all();
                            });
    }

    // False when the engine thread is gone.
    bool Compile(const std::string& text, ScriptSyntaxResult& result) {
        std::unique_lock guard(lock);
        // Only the address is passed on; the text stays valid because this call does not return
        // until the request is answered or the thread has ended.
        request = &text;
        // Clears the flag left by the previous request, which would otherwise end the wait below
        // at once with an old answer.
        done = false;
        wake.notify_all();
        answered.wait(guard, [this] { return done || ended; });
        request = nullptr;
        if (!done) return false;
        result = std::move(answer);
        return true;
    }

    void Run(CStopSignal& stop) {
        JSContext* cx = JS_NewContext(JS::DefaultHeapMaxBytes);
        if (cx != nullptr) {
            JS_SetNativeStackQuota(cx, CScriptThread::kStackSize - kStackMargin);
            if (JS::InitSelfHostedCode(cx)) Serve(cx, stop);
            JS_DestroyContext(cx);
        }
        // Reached on every path, even when the context or its setup fails, so that a waiting
        // Compile wakes up instead of sleeping for good.
        std::lock_guard guard(lock);
        ended = true;
        answered.notify_all();
    }

    void Serve(JSContext* cx, CStopSignal& stop) {
        JS::RealmOptions options;
        JS::RootedObject global(cx, JS_NewGlobalObject(cx, &kCheckGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
        if (!global) return;
        JSAutoRealm realm(cx, global);
        std::unique_lock guard(lock);
        while (!stop.IsStopping()) {
            // The !done part stops the same request from being compiled twice while Compile has
            // not yet woken to clear it. A timeout or a stop leads back to the loop test.
            if (!stop.WaitUntil(guard, wake, 1h, [this] { return request != nullptr && !done; })) continue;
            const std::string text = *request;
            // The lock is free during the compile, so the wake function given to Start need not
            // wait for a long script.
            guard.unlock();
            ScriptSyntaxResult result = CompileOnly(cx, text);
            guard.lock();
            answer = std::move(result);
            done = true;
            answered.notify_all();
        }
    }

    CScriptThread thread;
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable answered;
    const std::string* request = nullptr;
    ScriptSyntaxResult answer;
    bool done = false;
    bool ended = false;
};

CScriptSyntaxChecker& CScriptSyntaxChecker::Instance() {
    static CScriptSyntaxChecker checker;
    return checker;
}

CScriptSyntaxChecker::CScriptSyntaxChecker() = default;

CScriptSyntaxChecker::~CScriptSyntaxChecker() {
    // Stopped while the lock and conditions that the thread uses still exist.
    StopJsThreads();
    UnregisterJsPlatformUser(this);
}

ScriptSyntaxResult CScriptSyntaxChecker::Check(const std::string& text) {
    ScriptSyntaxResult result;
    if (text.empty()) return result;
    std::lock_guard guard(m_checkLock);
    // A failed setup leaves m_worker null, so the next check tries again.
    if (!m_worker) {
        if (!AcquireJsPlatform()) return result;
        m_worker = std::make_unique<Worker>();
        if (!m_worker->Start()) {
            m_worker.reset();
            return result;
        }
        RegisterJsPlatformUser(this);
    }
    // The engine thread is gone; the default result lets the text pass.
    if (!m_worker->Compile(text, result)) return ScriptSyntaxResult{};
    return result;
}

void CScriptSyntaxChecker::StopJsThreads() {
    // Waits for a check in progress to finish before stopping the thread.
    std::lock_guard guard(m_checkLock);
    if (m_worker) m_worker->thread.Stop();
}

}  // namespace velmora::tool
