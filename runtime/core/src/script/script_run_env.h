#pragma once
// What a native function reaches during one script run (the context's private data).
#include "common/stoppable_thread.h"

struct JSContext;

namespace velmora {

class IScriptHost;
class IScriptClock;

struct ScriptRunEnv {
    IScriptHost& host;
    IScriptClock& clock;
    CStopSignal& stop;  // set when the engine stops: waits end and the run is interrupted
};

ScriptRunEnv* RunEnvOf(JSContext* cx);

}  // namespace velmora
