#pragma once
// Runs one script text on a script thread with its own context.
#include <string>

#include "fake_script_host.h"

namespace velmora::testing {

struct ScriptRunResult {
    bool finished = false;  // within the time limit
    bool ok = false;
    std::string errors;
};

ScriptRunResult RunScriptOnce(const std::string& text, IScriptHost& host, IScriptClock& clock);

}  // namespace velmora::testing
