// One device with 1,000 holding-register Word tags polled over Modbus TCP from
// a libmodbus server: requests per cycle against the planner's rules and the
// cycle time, beside a plain libmodbus client issuing the same requests.
#include <modbus/modbus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/poll_device.h"
#include "support/libmodbus_peer.h"

using namespace velmora::drivers;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTags = 1000;
constexpr int kCycles = 300;
// Untimed cycles ahead of each timed stretch keep first-use costs out of the figure.
constexpr int kWarmUp = 20;
constexpr int kRounds = 5;

// The callbacks are plain functions and cannot capture locals, so they count in globals. Main
// zeroes both counters before the one poll whose counts it prints; the timed polls keep on raising
// them.
uint64_t g_goodValues = 0;

void CountValue(void*, const TagValue*, int quality) {
    if (quality == kQualityGood) ++g_goodValues;
}

uint32_t g_requests = 0;
void CountRequest(void*, uint32_t, const uint8_t*, int) { ++g_requests; }

// Spreads a span over its cycles: 3 ms over 300 cycles is 10 us each.
double MicrosPerCycle(Clock::duration elapsed, int cycles) {
    return std::chrono::duration<double, std::micro>(elapsed).count() / cycles;
}

double TimeFramework(CPollDevice& device) {
    for (int i = 0; i < kWarmUp; ++i) device.Poll();
    const auto begin = Clock::now();
    for (int i = 0; i < kCycles; ++i) device.Poll();
    return MicrosPerCycle(Clock::now() - begin, kCycles);
}

// Replays the packets planned from the device's own tags, so both sides ask for the same register
// ranges and the difference left is the cost of the framework.
double TimePlainClient(modbus_t* client, const std::vector<PlannedPacket>& packets) {
    // Sized for the largest read libmodbus allows and overwritten by each packet, as the values
    // themselves are not used.
    std::vector<uint16_t> registers(MODBUS_MAX_READ_REGISTERS);
    const auto cycle = [&] {
        // A failed read is reported, but its time stays in the cycle.
        for (const auto& packet : packets)
            if (modbus_read_registers(client, packet.start, packet.quantity, registers.data()) != packet.quantity)
                std::fprintf(stderr, "plain client: read failed: %s\n", modbus_strerror(errno));
    };
    for (int i = 0; i < kWarmUp; ++i) cycle();
    const auto begin = Clock::now();
    for (int i = 0; i < kCycles; ++i) cycle();
    return MicrosPerCycle(Clock::now() - begin, kCycles);
}

}  // namespace

int main() {
    velmora::drivers::testing::CLibmodbusTcpServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "cannot start the libmodbus server\n");
        return 1;
    }

    CNotifySinks sinks;
    sinks.SetTagRead(CountValue);
    sinks.SetFrames(CountRequest, nullptr);
    const CPluginProfile& profile = GetPluginProfile(PluginId::kNetMbap);
    CChannelIo io(MakeTcpTransport({"127.0.0.1", server.Port(), 1000}),
                  MakeFraming(profile.framing, profile.revision.framing), profile.revision, sinks);
    CPollDevice device(io, 1, 0, 0, nullptr);
    for (int n = 1; n <= kTags; ++n) device.AddTag(kAreaHoldingRegister, std::to_string(n), kTypeWord, nullptr);

    std::vector<CPollTag*> tags;
    // These are borrowed pointers; the device keeps its tags, so the list must not outlive it.
    for (const auto& tag : device.Tags(TagList::kHoldingRegisters)) tags.push_back(tag.get());
    const auto packets = PlanPackets(tags, device.RegisterPackets());
    // Division rounded up, which fits because the tags lie side by side without gaps: a span of
    // 120 would give (1000 + 119) / 120 = 9 requests.
    const size_t expected = (kTags + kDefaultRegisterPackets.maxSpan - 1) / kDefaultRegisterPackets.maxSpan;

    g_requests = 0;
    g_goodValues = 0;
    // One poll on its own, ahead of the timing, so the counters show exactly one cycle.
    device.Poll();
    std::printf("tags: %d, packet parameters: gap %u, span %u\n", kTags, device.RegisterPackets().maxGap,
                device.RegisterPackets().maxSpan);
    std::printf("requests per cycle: %u (planner rules give %zu; good values %llu of %d)\n", g_requests, expected,
                static_cast<unsigned long long>(g_goodValues), kTags);

    modbus_t* client = modbus_new_tcp("127.0.0.1", server.Port());
    if (!client || modbus_set_slave(client, 1) != 0 || modbus_connect(client) != 0) {
        std::fprintf(stderr, "plain client cannot connect\n");
        if (client) modbus_free(client);
        return 1;
    }
    std::vector<double> framework;
    std::vector<double> plain;
    // The two sides take turns, so a change in the machine's load does not fall on one of them
    // alone.
    for (int round = 0; round < kRounds; ++round) {
        framework.push_back(TimeFramework(device));
        plain.push_back(TimePlainClient(client, packets));
    }
    modbus_close(client);
    modbus_free(client);

    // The fastest round is the one least disturbed by other work, so the ratio compares minimums
    // instead of means.
    const double frameworkBest = *std::min_element(framework.begin(), framework.end());
    const double plainBest = *std::min_element(plain.begin(), plain.end());
    std::printf("cycle time, best of %d rounds of %d cycles:\n", kRounds, kCycles);
    std::printf("  framework poll:        %8.1f us\n", frameworkBest);
    std::printf("  plain libmodbus client: %8.1f us\n", plainBest);
    // For example, 960 us against 800 us gives 1.20, which just meets the goal.
    std::printf("  ratio framework/plain: %8.2f (goal: 1.20 or less)\n", frameworkBest / plainBest);
    return 0;
}
