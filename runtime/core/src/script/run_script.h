#pragma once
// One project script and the rules that make it due.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CXmlDocument;

enum ScriptExecuteType : int { kScriptCyclic = 0, kScriptOnChange = 1, kScriptAtTime = 2 };

struct CRunScript {
    int32_t Interval = 1000;
    std::string Text;
    int32_t ExecuteType = kScriptCyclic;
    std::string TagName;
    std::string AtTime;
    // Cyclic bookkeeping, touched only by the scheduler.
    bool ranOnce = false;
    uint32_t lastRunTick = 0;
};

// Reads the element JSs (searched onward at the current level); none: no scripts.
std::vector<CRunScript> LoadScriptList(CXmlDocument& document);

// Due by interval at the tick; updates the last run tick.
bool IsDueByInterval(CRunScript& script, uint32_t tick);
// Due when the time lies within [AtTime today, one second later], in whole seconds.
bool IsDueAtTime(const std::string& atTime, std::chrono::system_clock::time_point now);

}  // namespace velmora
