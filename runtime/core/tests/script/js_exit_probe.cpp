// Starts the script engine on an endless script and leaves main without stopping it:
// the process must still end cleanly (the engine is stopped before JS_ShutDown).
#include <chrono>
#include <cstdio>
#include <thread>

#include "fake_script_host.h"
#include "script/script_engine.h"

int main() {
    using namespace velmora;
    static testing::FakeScriptHost host;
    static testing::FakeScriptClock clock;
    host.AddTag("a", testing::MemoryTag(5, "0"));
    static CScriptEngine engine(host, clock);
    CRunScript script;
    script.Interval = 10;
    script.Text = "SetTagValue('a', 1); while (true) {}";
    engine.SetScripts({script});
    if (!engine.Start()) return 2;
    for (int i = 0; i < 500 && host.Value("a") != "1"; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::puts(host.Value("a") == "1" ? "running" : "not running");
    return 0;
}
