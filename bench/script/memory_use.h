#pragma once
// Resident memory of the real runtime program serving one project, once with a
// cyclic script and once without scripts, both running side by side.
#include <chrono>

namespace velmora::bench {

struct ResidentMemory {
    long startKb = -1;  // a few seconds after start-up
    long endKb = -1;    // after the whole duration
};

struct ScriptMemoryFigures {
    ResidentMemory withScript;
    ResidentMemory withoutScripts;
    int scriptRuns = -1;  // the counter the script kept, read by a Modbus master
};

// The script runs every `intervalMs` (cyclic) for the duration.
ScriptMemoryFigures MeasureScriptMemory(std::chrono::seconds duration, int intervalMs);

}  // namespace velmora::bench
