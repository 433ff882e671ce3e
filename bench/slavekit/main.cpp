// bench_slavekit [seconds per run]: the same libmodbus client load (function 3
// with 10 and 125 registers, 1 and 16 connections) against slavekit and against
// a libmodbus server, printing requests/s, p50/p99 latency and the ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "client_load.h"
#include "reference_server.h"
#include "slavekit/slavekit.h"
#include "tcp_port.h"

namespace {

uint16_t StartSlaveKit() {
    SlaveDeviceHandle device = AddModbusDevice(1);
    for (uint16_t i = 1; i <= 10000; ++i) SetModbusValue(device, 3, i, static_cast<uint16_t>(i - 1));
    return slavekit_test::StartTcpServerOnFreePort();
}

void PrintRow(const char* server, int registers, int connections, const LoadResult& r) {
    std::printf("%-10s %9d %11d %12.0f %9.1f %9.1f %8lld\n", server, registers, connections,
                r.requestsPerSecond, r.p50Microseconds, r.p99Microseconds, r.failures);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    const auto duration = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    const uint16_t slaveKitPort = StartSlaveKit();
    ReferenceServer reference;
    if (slaveKitPort == 0 || !reference.Listening()) {
        std::fprintf(stderr, "could not start the servers\n");
        return 1;
    }

    std::printf("%-10s %9s %11s %12s %9s %9s %8s\n", "server", "registers", "connections", "requests/s",
                "p50 us", "p99 us", "failed");
    struct Ratio { int registers; int connections; double ratio; };
    Ratio ratios[4];
    int count = 0;
    for (int registers : {10, 125}) {
        for (int connections : {1, 16}) {
            const LoadResult ours = RunClientLoad(slaveKitPort, connections, registers, duration);
            const LoadResult theirs = RunClientLoad(reference.Port(), connections, registers, duration);
            PrintRow("slavekit", registers, connections, ours);
            PrintRow("libmodbus", registers, connections, theirs);
            ratios[count++] = {registers, connections,
                               theirs.requestsPerSecond > 0 ? ours.requestsPerSecond / theirs.requestsPerSecond : 0};
        }
    }
    std::printf("\nthroughput ratio slavekit / libmodbus\n");
    for (const Ratio& r : ratios) {
        std::printf("  %3d registers, %2d connections: %.2f\n", r.registers, r.connections, r.ratio);
    }
    StopTCPServer();
    return 0;
}
