/*
 * The caller waits on a promise while a script thread started for the call appends each run's
 * outcome to the shared result; a single run is one round of the same path.
 */
#include "script_run_support.h"

#include <future>

#include "jsengine/js_platform.h"
#include "jsengine/script_thread.h"
#include "script/js_thread_context.h"
#include "script/script_function_set.h"
#include "script/script_run_env.h"

namespace velmora::testing {

ScriptRunsResult RunScriptsInOneContext(const std::vector<std::string>& texts, int rounds, IScriptHost& host,
                                        IScriptClock& clock, std::chrono::seconds limit) {
    ScriptRunsResult result;
    std::promise<void> done;
    CScriptThread thread;
    thread.Start([&](CStopSignal& stop) {
        if (AcquireJsPlatform()) {
            CJsThreadContext context(CScriptThread::kStackSize, StandardScriptFunctions());
            ScriptRunEnv env{host, clock, stop};
            const auto errors = [&](const std::string& error) { result.errors += error; };
            for (int round = 0; round < rounds && !stop.IsStopping(); ++round) {
                for (const std::string& text : texts) {
                    result.ok.push_back(context.Run(text, env, errors));
                    result.heapBytes.push_back(context.HeapBytes());
                }
            }
        }
        // Reached even when the platform could not be acquired; the call then counts as finished
        // with no outcomes, which the single-run form reports as not ok.
        done.set_value();
    });
    // Settled before Stop, so a run that ends only because it was stopped still counts as
    // unfinished.
    result.finished = done.get_future().wait_for(limit) == std::future_status::ready;
    thread.Stop();
    return result;
}

ScriptRunResult RunScriptOnce(const std::string& text, IScriptHost& host, IScriptClock& clock) {
    const ScriptRunsResult runs = RunScriptsInOneContext({text}, 1, host, clock);
    return {runs.finished, runs.ok.size() == 1 && runs.ok[0], runs.errors};
}

}  // namespace velmora::testing
