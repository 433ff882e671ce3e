#include "script_run_support.h"

#include <chrono>
#include <future>

#include "script/js_platform.h"
#include "script/js_thread_context.h"
#include "script/script_function_set.h"
#include "script/script_run_env.h"
#include "script/script_thread.h"

namespace velmora::testing {

ScriptRunResult RunScriptOnce(const std::string& text, IScriptHost& host, IScriptClock& clock) {
    ScriptRunResult result;
    std::promise<void> done;
    CScriptThread thread;
    thread.Start([&](CStopSignal& stop) {
        if (AcquireJsPlatform()) {
            CJsThreadContext context(CScriptThread::kStackSize);
            ScriptRunEnv env{host, clock, stop};
            result.ok = context.Run(text, StandardScriptFunctions(), env,
                                    [&](const std::string& error) { result.errors += error; });
        }
        done.set_value();
    });
    result.finished = done.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    thread.Stop();
    return result;
}

}  // namespace velmora::testing
