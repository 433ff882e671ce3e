// bench_slavekit [seconds per run] [rounds]: slavekit's TCP server beside a
// libmodbus server with one thread per connection, each in a process of its
// own serving holding registers 0-9999, under the same libmodbus client load
// (see server_comparison.h).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "server_comparison.h"
#include "server_process.h"
#include "slavekit/slavekit.h"
#include "tcp_port.h"

namespace {

constexpr int kRegisters = 10000;

pid_t StartSlaveKitProcess(uint16_t& port) {
    return StartServerProcess(
        [](const auto& report) {
            SlaveDeviceHandle device = AddModbusDevice(1);
            for (int i = 1; i <= kRegisters; ++i) SetModbusValue(device, 3, i, static_cast<uint16_t>(i - 1));
            const uint16_t bound = slavekit_test::StartTcpServerOnFreePort();
            report(bound);
            if (bound == 0) return;
            for (;;) pause();
        },
        port);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    const auto duration = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    ServerUnderLoad ours;
    ServerUnderLoad peer;
    ours.pid = StartSlaveKitProcess(ours.port);
    peer.pid = StartLibmodbusServerProcess(kRegisters, peer.port);
    if (ours.port == 0 || peer.port == 0) {
        std::fprintf(stderr, "could not start the servers\n");
        StopServerProcess(ours.pid);
        StopServerProcess(peer.pid);
        return 1;
    }
    std::printf("slavekit (ours) beside a threaded libmodbus server (peer)\n");
    const bool complete = CompareServers(ours, peer, rounds, duration);
    std::printf("goals at 16 connections: req/s ours / peer at least 1.1, CPU/req ours / peer at most 0.8\n");
    StopServerProcess(ours.pid);
    StopServerProcess(peer.pid);
    return complete ? 0 : 1;
}
