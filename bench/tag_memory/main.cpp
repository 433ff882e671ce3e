// bench_tag_memory [tag counts...]: resident memory of the real VelmoraRunTime
// per memory tag. Each count runs with a generated project of that many memory
// tags (as the configuration tool writes them, served by one device's unit)
// and with the same project without tags; the difference of their resident
// sizes, divided by the count, is the cost of one tag. The goal is 500 bytes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/runtime_process.h"

namespace {

constexpr double kGoalBytes = 500;
constexpr int kRegisters = 10000;

std::string Project(int tags) {
    std::string vars;
    vars.reserve(static_cast<size_t>(tags) * 220);
    char name[32];
    for (int i = 0; i < tags; ++i) {
        std::snprintf(name, sizeof name, "Tag_%06d", i);
        vars += std::string("<Tag ItemName=\"") + name + "\" ItemID=\"" + name +
                "\" DataType=\"2\" Value=\"\" ModbusID=\"1\" ModbusType=\"3\" ModbusAddr=\"" +
                std::to_string(i % kRegisters + 1) + "\" Writable=\"1\" Digital=\"0\" Description=\"\" SaveToHistory=\"0\"/>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KVZ Version=\"1\" Port=\"" +
           std::to_string(velmora::testing::PickFreePort()) +
           "\" WhichPort=\"2\"><Driver Name=\"P\" PluginName=\"netmbap\" PluginType=\"1\" PollingTime=\"1000\">"
           "<Channels><Channel Name=\"C\" IP=\"127.0.0.1\" Port=\"1\" TimeOut=\"300\"><Devices>"
           "<Device Name=\"D\" DeviceID=\"1\" StationID=\"1\" AO=\"" + std::to_string(kRegisters) +
           "\"><Tags/></Device></Devices></Channel></Channels></Driver><Vars>" + vars + "</Vars><JSs/></KVZ>\n";
}

// VmRSS of the process in bytes, 0 when it cannot be read.
long long ResidentBytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
    }
    return 0;
}

// The runtime's resident size once it has loaded the project and settled.
long long ResidentWith(int tags) {
    velmora::testing::CRunTimeProcess runtime;
    runtime.WriteProject(Project(tags));
    if (!runtime.Start("Web Server Listening Port:", std::chrono::seconds(120))) {
        std::fprintf(stderr, "VelmoraRunTime did not start:\n%s\n", runtime.Output().c_str());
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return ResidentBytes(runtime.Pid());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {10000, 100000};

    const long long empty = ResidentWith(0);
    if (empty == 0) return 1;
    std::printf("empty project: %.1f MB resident\n", static_cast<double>(empty) / 1e6);
    std::printf("%-10s %14s %14s %14s %10s\n", "tags", "resident MB", "bytes/tag", "goal bytes", "ratio");
    bool met = true;
    for (const int count : counts) {
        const long long resident = ResidentWith(count);
        if (resident == 0 || count <= 0) return 1;
        const double perTag = static_cast<double>(resident - empty) / count;
        met = met && perTag <= kGoalBytes;
        std::printf("%-10d %14.1f %14.0f %14.0f %9.2fx\n", count, static_cast<double>(resident) / 1e6, perTag,
                    kGoalBytes, perTag / kGoalBytes);
    }
    return met ? 0 : 2;
}
