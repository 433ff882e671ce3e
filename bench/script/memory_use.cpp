/*
 * Starts two runtime processes on nearly equal projects, one with a cyclic script and one without,
 * and reads the resident memory of both from /proc at the same moments. Running them side by side
 * exposes both to the same load on the machine. At the end the script's own counter is fetched
 * over Modbus, which shows that the script really ran.
 */
#include "memory_use.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "bench_host.h"
#include "support/modbus_master.h"
#include "support/runtime_process.h"

namespace velmora::bench {
namespace {

using namespace std::chrono_literals;
using testing::CRunTimeProcess;

constexpr auto kSettle = 5s;

// A device whose plug-in is absent gives unit 1, which serves the memory tag "a".
std::string Project(int port, int intervalMs, bool withScript) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KVZ Version=\"1\" Port=\"" + std::to_string(port) +
                      "\"><Driver Name=\"P\" PluginName=\"absent\" PluginType=\"1\"><Channels><Channel Name=\"C\">"
                      "<Devices><Device Name=\"D\" DeviceID=\"1\" AO=\"20\"><Tags/></Device></Devices></Channel>"
                      "</Channels></Driver><Vars><Tag ItemID=\"a\" DataType=\"2\" ModbusID=\"1\" ModbusType=\"3\" "
                      "ModbusAddr=\"1\"/></Vars><JSs>";
    // Apart from the port, this is the only difference between the two projects; without it the
    // script list stays empty.
    if (withScript) {
        xml += "<script JSName=\"JS1\" Interval=\"" + std::to_string(intervalMs) +
               "\" ExecuteType=\"0\"><js>" + std::string(kFiveCallScript) + "</js></script>";
    }
    return xml + "</JSs></KVZ>";
}

long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The line reads like "VmRSS:   30720 kB": the number starts after the six characters of
        // the label, and stol skips the blanks and stops before the unit. A process that is gone
        // has no such file and gives -1.
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

}  // namespace

ScriptMemoryFigures MeasureScriptMemory(std::chrono::seconds duration, int intervalMs) {
    ScriptMemoryFigures figures;
    CRunTimeProcess withScript;
    CRunTimeProcess withoutScripts;
    const int scriptPort = testing::PickFreePort();
    withScript.WriteProject(Project(scriptPort, intervalMs, true));
    withoutScripts.WriteProject(Project(testing::PickFreePort(), intervalMs, false));
    // If the first does not start, the second is not tried. The figures then all keep their -1.
    if (!withScript.Start() || !withoutScripts.Start()) {
        std::fprintf(stderr, "the runtime did not start:\n%s\n%s\n", withScript.Output().c_str(),
                     withoutScripts.Output().c_str());
        return figures;
    }
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::min<std::chrono::seconds>(kSettle, duration));
    figures.withScript.startKb = ResidentKb(withScript.Pid());
    figures.withoutScripts.startKb = ResidentKb(withoutScripts.Pid());
    // Counted from the start and not from the first reading: for 60 s the readings fall at 5 s and
    // 60 s, for 3 s both fall at 3 s.
    std::this_thread::sleep_until(started + duration);
    figures.withScript.endKb = ResidentKb(withScript.Pid());
    figures.withoutScripts.endKb = ResidentKb(withoutScripts.Pid());
    // Connects only after the last memory reading, so that serving this master does not add to the
    // figures.
    testing::CModbusMaster master(scriptPort);
    if (master.Connect()) {
        if (const auto counter = master.ReadRegister(1)) figures.scriptRuns = *counter;
    }
    return figures;
}

}  // namespace velmora::bench
