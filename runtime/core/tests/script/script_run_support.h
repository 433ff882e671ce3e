#pragma once
// Runs script texts on a script thread with one context of its own.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "fake_script_host.h"

namespace velmora::testing {

struct ScriptRunResult {
    bool finished = false;  // within the time limit
    bool ok = false;
    std::string errors;
};

ScriptRunResult RunScriptOnce(const std::string& text, IScriptHost& host, IScriptClock& clock);

struct ScriptRunsResult {
    bool finished = false;          // within the time limit
    std::vector<bool> ok;           // per run, in order
    std::vector<size_t> heapBytes;  // the context's heap after each run
    std::string errors;
};

// Runs the texts in order, `rounds` times over, all in one context.
ScriptRunsResult RunScriptsInOneContext(const std::vector<std::string>& texts, int rounds, IScriptHost& host,
                                        IScriptClock& clock,
                                        std::chrono::seconds limit = std::chrono::seconds(20));

}  // namespace velmora::testing
