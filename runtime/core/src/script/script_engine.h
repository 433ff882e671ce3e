#pragma once
// Runs the project's scripts on two threads: the scheduler decides when each
// script is due and queues it; the trigger thread runs queued scripts one after
// the other in one context, each in a scope of its own. A stop interrupts a
// running script and ends its waits, so stopping never hangs on a script.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/event.h"
#include "common/stoppable_thread.h"
#include "jsengine/js_platform.h"
#include "jsengine/script_thread.h"
#include "script/run_script.h"
#include "script/script_function_set.h"
#include "script/script_run_queue.h"

namespace velmora {

class CXmlDocument;
class CJsThreadContext;
class IScriptHost;
class IScriptClock;

class CScriptEngine final : public IJsPlatformUser {
public:
    using ErrorOutput = std::function<void(const std::string&)>;

    CScriptEngine(IScriptHost& host, IScriptClock& clock, CScriptFunctionSet functions = StandardScriptFunctions());
    ~CScriptEngine() override;
    CScriptEngine(const CScriptEngine&) = delete;
    CScriptEngine& operator=(const CScriptEngine&) = delete;

    // Replaces the scripts with those of the element JSs; only while stopped.
    void LoadXml(CXmlDocument& document);
    void SetScripts(std::vector<CRunScript> scripts);
    size_t ScriptCount() const { return m_scripts.size(); }

    // Script errors go here (standard output unless replaced); set before Start.
    void SetErrorOutput(ErrorOutput output) { m_errorOutput = std::move(output); }

    // Starts the trigger thread, then the scheduler thread. False when neither runs.
    bool Start();
    void Stop();

    // Queues the first on-change script bound to exactly this tag name.
    void OnTagChanged(const std::string& name);
    // 1 when queued, 0 when it repeats the newest waiting text.
    int QueueRun(const std::string& text);
    size_t QueuedRuns() const { return m_queue.Size(); }

    void StopJsThreads() override { Stop(); }

private:
    void TriggerLoop(CStopSignal& stop);
    void ScheduleLoop(CStopSignal& stop);
    // One pass over the scripts, tested against the round's planned tick; false when a stop came.
    bool ScheduleRound(CStopSignal& stop, uint32_t roundTick);
    void InterruptRunningScript();
    std::chrono::milliseconds AtTimeWait() const;

    IScriptHost& m_host;
    IScriptClock& m_clock;
    CScriptFunctionSet m_functions;
    ErrorOutput m_errorOutput;
    std::vector<CRunScript> m_scripts;

    CScriptRunQueue m_queue;
    CEvent m_wake;
    CScriptThread m_trigger;
    CStoppableThread m_scheduler;

    std::mutex m_contextLock;
    CJsThreadContext* m_context = nullptr;  // the trigger thread's, while it lives
};

}  // namespace velmora
