// bench_modbus_serving [seconds per run]: the real VelmoraRunTime serving 1,000
// Word memory tags (holding registers 1-1000 of unit 1) beside a libmodbus TCP
// server with one thread per connection serving the same registers, each in a
// process of its own. The same libmodbus load reads 10 and 125 registers over 1
// and 16 connections; each case runs ours and the peer alternately, twice, and
// prints requests/s, CPU time per request (from /proc/<pid>/stat) and ratios.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "client_load.h"
#include "process_cpu.h"
#include "support/runtime_process.h"
#include "threaded_reference_server.h"

namespace {

constexpr int kTags = 1000;
constexpr int kRounds = 2;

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

// The peer in a child process of its own, so that its CPU time is its own.
pid_t StartPeer(uint16_t& port) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        ThreadedReferenceServer server(kTags);
        const uint16_t bound = server.Listening() ? server.Port() : 0;
        (void)!write(pipeFds[1], &bound, sizeof bound);
        close(pipeFds[1]);
        if (bound != 0) server.Serve();
        _exit(0);
    }
    close(pipeFds[1]);
    if (pid < 0 || read(pipeFds[0], &port, sizeof port) != sizeof port || port == 0) port = 0;
    close(pipeFds[0]);
    return pid;
}

struct Figures {
    double requestsPerSecond = 0;
    double cpuMicrosecondsPerRequest = 0;
    long long failures = 0;
};

Figures Measure(pid_t server, uint16_t port, int connections, int registers, std::chrono::milliseconds duration) {
    const double cpuBefore = ProcessCpuSeconds(server);
    const LoadResult load = RunClientLoad(port, connections, registers, duration);
    const double cpu = ProcessCpuSeconds(server) - cpuBefore;
    const double requests = load.requestsPerSecond * std::chrono::duration<double>(duration).count();
    return {load.requestsPerSecond, requests > 0 ? cpu * 1e6 / requests : 0, load.failures};
}

void Add(Figures& total, const Figures& run) {
    total.requestsPerSecond += run.requestsPerSecond / kRounds;
    total.cpuMicrosecondsPerRequest += run.cpuMicrosecondsPerRequest / kRounds;
    total.failures += run.failures;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    const auto duration = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));

    // Forked before any thread exists.
    uint16_t peerPort = 0;
    const pid_t peer = StartPeer(peerPort);
    if (peer <= 0 || peerPort == 0) {
        std::fprintf(stderr, "the libmodbus server did not start\n");
        return 1;
    }
    velmora::testing::CRunTimeProcess runtime;
    const int modbusPort = velmora::testing::PickFreePort();
    runtime.WriteProject(Project(modbusPort));
    if (!runtime.Start()) {
        std::fprintf(stderr, "VelmoraRunTime did not start:\n%s\n", runtime.Output().c_str());
        kill(peer, SIGKILL);
        waitpid(peer, nullptr, 0);
        return 1;
    }

    std::printf("%.1f s per run, %d runs each, interleaved; CPU from /proc/<pid>/stat\n", seconds, kRounds);
    std::printf("%-9s %-11s %12s %12s %12s %12s %8s %8s\n", "registers", "connections", "ours req/s", "peer req/s",
                "ours us/req", "peer us/req", "req/s", "CPU/req");
    bool complete = true;
    for (const int registers : {10, 125}) {
        for (const int connections : {1, 16}) {
            Figures ours;
            Figures theirs;
            for (int round = 0; round < kRounds; ++round) {
                Add(ours, Measure(runtime.Pid(), static_cast<uint16_t>(modbusPort), connections, registers, duration));
                Add(theirs, Measure(peer, peerPort, connections, registers, duration));
            }
            complete = complete && ours.failures == 0 && theirs.failures == 0;
            std::printf("%-9d %-11d %12.0f %12.0f %12.2f %12.2f %7.2fx %7.2fx\n", registers, connections,
                        ours.requestsPerSecond, theirs.requestsPerSecond, ours.cpuMicrosecondsPerRequest,
                        theirs.cpuMicrosecondsPerRequest,
                        theirs.requestsPerSecond > 0 ? ours.requestsPerSecond / theirs.requestsPerSecond : 0,
                        theirs.cpuMicrosecondsPerRequest > 0
                            ? ours.cpuMicrosecondsPerRequest / theirs.cpuMicrosecondsPerRequest
                            : 0);
            if (ours.failures + theirs.failures > 0) {
                std::printf("  failed requests: ours %lld, peer %lld\n", ours.failures, theirs.failures);
            }
        }
    }
    std::printf("req/s: ours / peer (goal at least 1.0); CPU/req: ours / peer (goal at most 1.1)\n");
    kill(peer, SIGTERM);
    waitpid(peer, nullptr, 0);
    return complete ? 0 : 1;
}
