/*
 * Connects three sources of runs (tag changes, direct calls and the scheduler's rounds) to one
 * queue that the trigger thread empties. Adding a text raises the wake event; the trigger thread
 * then takes texts until none is left. The script list is read without a lock by the scheduler and
 * by OnTagChanged, so it must stay unchanged while they work. The context lock guards only the
 * pointer through which another thread interrupts a run.
 */
#include "script/script_engine.h"

#include <optional>

#include "common/run_log.h"
#include "script/js_thread_context.h"
#include "script/round_schedule.h"
#include "script/script_clock.h"
#include "script/script_host.h"
#include "script/script_run_env.h"

namespace velmora {

namespace {

using namespace std::chrono_literals;

constexpr auto kFirstWait = 500ms;
constexpr auto kQueuedWait = 5ms;
constexpr auto kDroppedAtTimeWait = 500ms;
constexpr auto kRoundPeriod = 100ms;
constexpr auto kNotDueWait = 1ms;

}  // namespace

CScriptEngine::CScriptEngine(IScriptHost& host, IScriptClock& clock, CScriptFunctionSet functions)
    : m_host(host), m_clock(clock), m_functions(std::move(functions)), m_errorOutput(PrintScriptError) {
    m_wake.Set();
}

CScriptEngine::~CScriptEngine() { Stop(); }

void CScriptEngine::LoadXml(CXmlDocument& document) { m_scripts = LoadScriptList(document); }

void CScriptEngine::SetScripts(std::vector<CRunScript> scripts) { m_scripts = std::move(scripts); }

bool CScriptEngine::Start() {
    if (m_trigger.IsRunning() || m_scheduler.IsRunning()) return true;
    if (!AcquireJsPlatform()) LogRunEvent(kLogError, "The script engine cannot be set up: scripts do not run");
    RegisterJsPlatformUser(this);
    const bool trigger = m_trigger.Start([this](CStopSignal& stop) { TriggerLoop(stop); },
                                         [this] {
                                             // The trigger thread may be blocked on the event or
                                             // inside a script, so a stop has to do both.
                                             m_wake.Set();
                                             InterruptRunningScript();
                                         });
    const bool scheduler = m_scheduler.Start([this](CStopSignal& stop) { ScheduleLoop(stop); });
    return trigger || scheduler;
}

void CScriptEngine::Stop() {
    // The scheduler goes first, so its rounds no longer feed the queue when the trigger thread is
    // stopped.
    m_scheduler.Stop();
    m_trigger.Stop();
    UnregisterJsPlatformUser(this);
}

void CScriptEngine::OnTagChanged(const std::string& name) {
    for (const CRunScript& script : m_scripts) {
        if (script.ExecuteType == kScriptOnChange && script.TagName == name) {
            QueueRun(script.Text);
            return;
        }
    }
}

int CScriptEngine::QueueRun(const std::string& text) {
    if (!m_queue.Add(text)) return 0;
    m_wake.Set();
    return 1;
}

void CScriptEngine::InterruptRunningScript() {
    std::lock_guard guard(m_contextLock);
    if (m_context != nullptr) m_context->RequestInterrupt();
}

void CScriptEngine::TriggerLoop(CStopSignal& stop) {
    // The context lives on this thread's stack because it must be created, used and destroyed on
    // one thread.
    std::optional<CJsThreadContext> context;
    if (AcquireJsPlatform()) context.emplace(CScriptThread::kStackSize, m_functions);
    const bool valid = context && context->Valid();
    if (!valid) LogRunEvent(kLogError, "The script context cannot be created: script runs are dropped");
    {
        std::lock_guard guard(m_contextLock);
        m_context = valid ? &*context : nullptr;
    }
    ScriptRunEnv env{m_host, m_clock, stop};
    while (!stop.IsStopping()) {
        if (m_queue.Size() > 0) m_wake.Set();
        m_wake.Wait();
        while (auto text = m_queue.Take()) {
            if (stop.IsStopping()) break;
            // Without a valid context the texts are still taken, so the queue drains instead of
            // filling up.
            if (valid) context->Run(*text, env, m_errorOutput);
        }
    }
    // Clears the pointer before the context is destroyed: the guard unlocks first on return, and
    // an interrupt already under way holds the lock until it is done.
    std::lock_guard guard(m_contextLock);
    m_context = nullptr;
}

std::chrono::milliseconds CScriptEngine::AtTimeWait() const {
    // Scripts of every kind count, so a longer list gets a shorter pause.
    switch (m_scripts.size()) {
    case 1: return 900ms;
    case 2: return 100ms;
    case 3: return 50ms;
    default: return 5ms;
    }
}

void CScriptEngine::ScheduleLoop(CStopSignal& stop) {
    if (!stop.WaitFor(kFirstWait)) return;
    for (const CRunScript& script : m_scripts) {
        // Tags with an initial value get their on-change scripts queued once, before the first
        // round.
        if (script.ExecuteType != kScriptOnChange || !m_host.HasInitialValue(script.TagName)) continue;
        QueueRun(script.Text);
        if (!stop.WaitFor(kQueuedWait)) return;
    }
    CRoundSchedule rounds(kRoundPeriod);
    // If a round planned at 1000 ends at 1030, the wait is 70 ms, not 100.
    while (ScheduleRound(stop, rounds.Begin(m_clock.TickMs())) && stop.WaitFor(rounds.WaitBefore(m_clock.TickMs()))) {
    }
}

bool CScriptEngine::ScheduleRound(CStopSignal& stop, uint32_t roundTick) {
    for (CRunScript& script : m_scripts) {
        std::chrono::milliseconds wait{0};
        if (script.ExecuteType == kScriptCyclic) {
            // The interval restarts even when the queue refuses the text as a repeat.
            wait = IsDueByInterval(script, roundTick) ? (QueueRun(script.Text), kQueuedWait) : kNotDueWait;
        } else if (script.ExecuteType == kScriptAtTime && IsDueAtTime(script.AtTime, m_clock.Now())) {
            wait = QueueRun(script.Text) == 1 ? AtTimeWait() : kDroppedAtTimeWait;
        }
        // Scripts that need no pause still check for a stop.
        if (wait.count() > 0 ? !stop.WaitFor(wait) : stop.IsStopping()) return false;
    }
    return true;
}

}  // namespace velmora
