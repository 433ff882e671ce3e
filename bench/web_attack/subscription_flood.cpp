// 1,000 Subscribes with a ping rate of an hour, spread over 1, 3 and 200 client
// addresses (127.0.0.2 on), then a real client's Subscribe from 127.0.0.1: the
// subscriptions the flood kept, whether the client's was refused, and how long
// it took beside the same Subscribe before the flood. The flood is cancelled
// before the next spread.
#include <vector>

#include "attack_cases.h"
#include "bench_timing.h"
#include "soap_subscriber.h"

namespace velmora::bench {
namespace {

constexpr int kSubscribes = 1000;
const int kAddressCounts[] = {1, 3, 200};

std::string FloodAddress(int index) { return "127.0.0." + std::to_string(2 + index); }

}  // namespace

std::vector<AttackFigure> SubscriptionFlood(CAttackRunTime& runtime) {
    std::vector<AttackFigure> figures;
    for (const int addresses : kAddressCounts) {
        CSubscriber client(runtime.Port(), "127.0.0.1");
        auto start = Clock::now();
        const std::string before = client.Subscribe();
        const double idleMs = Ms(Clock::now() - start);
        client.Cancel(before);

        std::vector<CSubscriber> flood;
        flood.reserve(addresses);
        for (int a = 0; a < addresses; ++a) flood.emplace_back(runtime.Port(), FloodAddress(a));
        std::vector<std::pair<int, std::string>> kept;
        for (int i = 0; i < kSubscribes; ++i) {
            const int from = i % addresses;
            std::string handle = flood[from].Subscribe();
            if (!handle.empty()) kept.emplace_back(from, std::move(handle));
        }
        start = Clock::now();
        const std::string own = client.Subscribe();
        const double attackMs = Ms(Clock::now() - start);

        const std::string prefix = std::to_string(addresses) + (addresses == 1 ? " address: " : " addresses: ");
        figures.push_back({prefix + "flood kept", static_cast<double>(kept.size()), 0, 0});
        // A share of a quarter lets 1 and 3 addresses leave room; 200 fill the table between them.
        figures.push_back({prefix + "client refused", own.empty() ? 1.0 : 0.0, before.empty() ? 1.0 : 0.0,
                           addresses < 4 ? 1.0 : 0.0});
        figures.push_back({prefix + "client Subscribe ms", attackMs, idleMs, 0});

        for (auto& [from, handle] : kept) flood[from].Cancel(handle);
        if (!own.empty()) client.Cancel(own);
    }
    return figures;
}

}  // namespace velmora::bench
