// 48 parallel POSTs of 16 MiB bodies to a method that needs no login, each on
// its own connection. Resident memory after them beside the idle runtime.
#include <chrono>
#include <thread>
#include <vector>

#include "attack_cases.h"
#include "http_client.h"

namespace velmora::bench {
namespace {

constexpr int kConnections = 48;
constexpr std::size_t kBodyBytes = 16u << 20;

}  // namespace

std::vector<AttackFigure> BodyFlood(CAttackRunTime& runtime) {
    const double before = runtime.ResidentMb();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double idleGrowth = runtime.ResidentMb() - before;

    const std::string body(kBodyBytes, 'x');
    std::vector<std::thread> clients;
    for (int i = 0; i < kConnections; ++i) {
        clients.emplace_back([&] { runtime.Post("GetFirmWareInfo", body); });
    }
    for (std::thread& client : clients) client.join();
    const double growth = runtime.IsRunning() ? runtime.ResidentMb() - before : 1e9;
    return {{"resident growth (MB)", growth, idleGrowth, 96}};
}

}  // namespace velmora::bench
