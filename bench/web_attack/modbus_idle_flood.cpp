// 256 Modbus TCP connections that connect and then say nothing, the server's
// whole default cap, then a new master: the time until its first read is
// answered, beside the same read on the idle runtime.
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "attack_cases.h"
#include "bench_timing.h"
#include "support/modbus_master.h"

namespace velmora::bench {
namespace {

constexpr int kQuietConnections = 256;
// Past the 60 s in which the server closes a quiet connection by itself.
constexpr auto kGiveUp = std::chrono::seconds(75);

// Milliseconds until a new master's read of holding register 1 is answered,
// trying again with a fresh connection until it is.
double FirstReadMs(int port) {
    const auto start = Clock::now();
    while (Clock::now() - start < kGiveUp) {
        testing::CModbusMaster master(port);
        if (master.Connect(std::chrono::seconds(1)) && master.ReadRegister(1)) return Ms(Clock::now() - start);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return Ms(Clock::now() - start);
}

}  // namespace

std::vector<AttackFigure> ModbusIdleFlood(CAttackRunTime& runtime) {
    const double idleMs = FirstReadMs(runtime.ModbusPort());
    std::vector<int> quiet;
    for (int i = 0; i < kQuietConnections; ++i) quiet.push_back(testing::ConnectToLoopback(runtime.ModbusPort()));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double attackMs = FirstReadMs(runtime.ModbusPort());
    for (const int fd : quiet) {
        if (fd >= 0) close(fd);
    }
    return {{"new master's first read (ms)", attackMs, idleMs, 1000}};
}

}  // namespace velmora::bench
