// Connection floods on the Modbus TCP server from 127.0.0.2 while a libmodbus
// master at 127.0.0.1 polls every 500 ms: 1,000 new connections a second; or
// 255 connections that poll every 100 ms plus 9 new connections a second. The
// master's failed polls and the lines the runtime logged, beside the same
// figures of the idle runtime.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <thread>
#include <vector>

#include "attack_cases.h"
#include "bench_timing.h"
#include "http_client.h"
#include "support/modbus_master.h"

namespace velmora::bench {
namespace {

using namespace std::chrono_literals;

constexpr const char* kFlooder = "127.0.0.2";
constexpr auto kFloodTime = 20s;
constexpr auto kPollEvery = 500ms;
constexpr size_t kFloodKeepsOpen = 512;
constexpr int kPollingConnections = 255;
constexpr auto kFloodPollEvery = 100ms;

// Master polls of holding register 1 for the time; a failed poll connects again.
int FailedPolls(int port, std::chrono::steady_clock::duration time) {
    int failed = 0;
    auto master = std::make_unique<testing::CModbusMaster>(port);
    master->Connect(1s);
    const auto end = Clock::now() + time;
    for (auto next = Clock::now(); next < end; next += kPollEvery) {
        std::this_thread::sleep_until(next);
        if (master->ReadRegister(1)) continue;
        ++failed;
        master = std::make_unique<testing::CModbusMaster>(port);
        master->Connect(1s);
    }
    return failed;
}

// Lines of the runtime's output so far.
double LoggedLines(CAttackRunTime& runtime) {
    const std::string output = runtime.Process().Output();
    return static_cast<double>(std::count(output.begin(), output.end(), '\n'));
}

// New connections from the flooder at the rate until stopped; the oldest are closed past a few hundred.
void OpenConnections(int port, std::chrono::microseconds every, const std::atomic<bool>& stop) {
    std::deque<int> open;
    for (auto next = Clock::now(); !stop; next += every) {
        std::this_thread::sleep_until(next);
        open.push_back(www::test::ConnectLoopback(port, kFlooder));
        if (open.size() > kFloodKeepsOpen) {
            if (open.front() >= 0) close(open.front());
            open.pop_front();
        }
    }
    for (const int fd : open) {
        if (fd >= 0) close(fd);
    }
}

// Raw read of holding register 1 on the socket; false when it was not answered.
bool PollOnce(int fd) {
    static const uint8_t kRequest[] = {0, 1, 0, 0, 0, 6, 1, 3, 0, 0, 0, 1};
    if (fd < 0 || send(fd, kRequest, sizeof kRequest, MSG_NOSIGNAL) != sizeof kRequest) return false;
    uint8_t reply[16];
    timeval wait{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    return recv(fd, reply, sizeof reply, 0) > 0;
}

// Connections of the flooder that poll; one the server closed connects again.
void PollConnections(int port, const std::atomic<bool>& stop) {
    std::vector<int> polling(kPollingConnections, -1);
    for (auto next = Clock::now(); !stop; next += kFloodPollEvery) {
        std::this_thread::sleep_until(next);
        for (int& fd : polling) {
            if (PollOnce(fd)) continue;
            if (fd >= 0) close(fd);
            fd = www::test::ConnectLoopback(port, kFlooder);
        }
    }
    for (const int fd : polling) {
        if (fd >= 0) close(fd);
    }
}

std::vector<AttackFigure> Flood(CAttackRunTime& runtime, bool polling) {
    const int port = runtime.ModbusPort();
    const double idleBefore = LoggedLines(runtime);
    const double idleFailed = FailedPolls(port, kFloodTime);
    const double idleLines = LoggedLines(runtime) - idleBefore;

    std::atomic<bool> stop{false};
    std::vector<std::thread> flood;
    if (polling) {
        flood.emplace_back(PollConnections, port, std::cref(stop));
        flood.emplace_back(OpenConnections, port, std::chrono::microseconds(1000000 / 9), std::cref(stop));
    } else {
        flood.emplace_back(OpenConnections, port, std::chrono::microseconds(1000), std::cref(stop));
    }
    const double before = LoggedLines(runtime);
    const double failed = FailedPolls(port, kFloodTime);
    const double lines = LoggedLines(runtime) - before;
    stop = true;
    for (auto& thread : flood) thread.join();
    return {{"master's failed polls", failed, idleFailed, 1}, {"log lines added", lines, idleLines, 10}};
}

}  // namespace

std::vector<AttackFigure> ModbusNewConnectionFlood(CAttackRunTime& runtime) { return Flood(runtime, false); }

std::vector<AttackFigure> ModbusPollingFlood(CAttackRunTime& runtime) { return Flood(runtime, true); }

}  // namespace velmora::bench
