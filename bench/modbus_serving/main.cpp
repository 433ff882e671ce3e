// bench_modbus_serving [seconds per run] [rounds]: the real VelmoraRunTime
// serving 1,000 Word memory tags (holding registers 1-1000 of unit 1), with its
// frame monitor recording every frame, beside a libmodbus TCP server with one
// thread per connection serving the same registers, each in a process of its
// own, under the same libmodbus client load (see server_comparison.h).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "server_comparison.h"
#include "server_process.h"
#include "support/runtime_process.h"

namespace {

constexpr int kTags = 1000;

std::string Project(int modbusPort) {
    std::string tags;
    for (int i = 1; i <= kTags; ++i) {
        const std::string n = std::to_string(i);
        tags += "<Tag ItemID=\"W" + n + "\" DataType=\"2\" Value=\"" + std::to_string(i - 1) +
                "\" ModbusID=\"1\" ModbusType=\"3\" ModbusAddr=\"" + n + "\"/>";
    }
    // A device with unit 1 and no tags of its own: it serves the memory tags and polls nothing.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KVZ Version=\"1\" Port=\"" + std::to_string(modbusPort) +
           "\" WhichPort=\"2\"><Driver Name=\"P\" PluginName=\"netmbap\" PluginType=\"1\" PollingTime=\"1000\">"
           "<Channels><Channel Name=\"C\" IP=\"127.0.0.1\" Port=\"1\" TimeOut=\"300\"><Devices>"
           "<Device Name=\"D\" DeviceID=\"1\" StationID=\"1\" AO=\"" + std::to_string(kTags) +
           "\"><Tags/></Device></Devices></Channel></Channels></Driver><Vars>" + tags + "</Vars><JSs/></KVZ>\n";
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    const auto duration = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));

    // Forked before any thread exists.
    ServerUnderLoad peer;
    peer.pid = StartLibmodbusServerProcess(kTags, peer.port);
    if (peer.port == 0) {
        std::fprintf(stderr, "the libmodbus server did not start\n");
        StopServerProcess(peer.pid);
        return 1;
    }
    velmora::testing::CRunTimeProcess runtime;
    const int modbusPort = velmora::testing::PickFreePort();
    runtime.WriteProject(Project(modbusPort));
    if (!runtime.Start()) {
        std::fprintf(stderr, "VelmoraRunTime did not start:\n%s\n", runtime.Output().c_str());
        StopServerProcess(peer.pid);
        return 1;
    }
    std::printf("VelmoraRunTime (ours) beside a threaded libmodbus server (peer)\n");
    const bool complete =
        CompareServers({runtime.Pid(), static_cast<uint16_t>(modbusPort)}, peer, rounds, duration);
    std::printf("goals at 16 connections: req/s ours / peer at least 1.1, CPU/req ours / peer at most 0.8\n");
    StopServerProcess(peer.pid);
    return complete ? 0 : 1;
}
