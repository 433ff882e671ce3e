// The poll cycle of a device that answers at once, sharing a serial channel
// (polling 200 ms, time-out 300 ms) with a device that never answers, beside
// the same device alone on the channel; each device has two packets. RTU and
// ASCII framings, against a pymodbus peer on a pty.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

#include "framework/channel/channel.h"
#include "python_peer.h"

using namespace velmora::drivers;
using plugin_test::CPythonPeer;
using plugin_test::PeerFramer;
using plugin_test::PeerTransport;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint32_t kPollingMs = 200;
constexpr uint32_t kTimeoutMs = 300;
constexpr uint8_t kInTimeUnit = 1;
constexpr uint8_t kSilentUnit = 2;
// Ten minutes, far beyond both the 300 ms time-out and the two minutes WaitFor allows, so no late
// reply can reach a measurement.
constexpr int kNeverMs = 600000;
constexpr size_t kCycles = 12;

// Only the addresses of these two count: they go to AddDevice, and OnPolled compares what it is
// given with &g_inTime.
int g_inTime = 0;
int g_silent = 0;

// When the in-time device's polls ended.
class CPollClock {
public:
    static CPollClock& Instance() {
        static CPollClock clock;
        return clock;
    }
    // Static because the sink takes a plain function pointer; the state is reached through
    // Instance(). Polls of the silent device are dropped, so both the count and the intervals
    // belong to the in-time device alone.
    static void OnPolled(void* device) {
        if (device != &g_inTime) return;
        CPollClock& clock = Instance();
        std::lock_guard lock(clock.m_mutex);
        clock.m_polls.push_back(Clock::now());
        clock.m_changed.notify_all();
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_polls.clear();
    }
    // Returns a copy of the time stamps taken under the lock. It can be shorter than asked when
    // the two minutes run out, so the caller must check its size.
    std::vector<Clock::time_point> WaitFor(size_t polls) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::minutes(2), [&] { return m_polls.size() >= polls; });
        return m_polls;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Clock::time_point> m_polls;
};

struct Cycle {
    double meanMs = 0;
    double mostMs = 0;
};

// One Modbus read covers at most 125 registers, so tags 1 and 500 cannot share a request and make
// two packets.
void AddTwoPackets(CPollDevice& device) {
    device.AddTag(kAreaHoldingRegister, "1", kTypeWord, nullptr);
    device.AddTag(kAreaHoldingRegister, "500", kTypeWord, nullptr);
}

// The in-time device's cycle over kCycles polls, the first left out.
Cycle MeasureCycle(PluginId plugin, PeerFramer framer, bool withSilentDevice) {
    const auto peer = CPythonPeer::Start(PeerTransport::Serial, framer);
    peer->SetReplyDelay(kSilentUnit, kNeverMs);
    CNotifySinks sinks;
    sinks.SetDevicePolled(&CPollClock::OnPolled);
    const std::atomic<uint32_t> interval{kPollingMs};
    const CPluginProfile& profile = GetPluginProfile(plugin);
    // Peer, sinks and interval are declared before the channel and are therefore destroyed after
    // it.
    CChannel channel(MakeSerialTransport({peer->Endpoint(), 115200, 8, 0, 0, 0, kTimeoutMs}), profile, sinks, interval);
    AddTwoPackets(*channel.AddDevice(kInTimeUnit, 0, 0, &g_inTime));
    if (withSilentDevice) AddTwoPackets(*channel.AddDevice(kSilentUnit, 0, 0, &g_silent));

    // The clock is shared by all measurements; stamps left from the one before would otherwise
    // count towards this one.
    CPollClock::Instance().Clear();
    channel.StartPolling();
    // 13 stamps enclose 12 intervals. The loop starts at i = 2 and so skips the one between the
    // first two stamps, which leaves 11 for the mean, the same number as size - 2.
    const auto polls = CPollClock::Instance().WaitFor(kCycles + 1);
    channel.StopPolling();
    Cycle cycle;
    // With fewer than three stamps no interval is left, and size - 2 would be zero or wrap around;
    // the cycle stays at 0 / 0.
    if (polls.size() < 3) return cycle;
    for (size_t i = 2; i < polls.size(); ++i) {
        const double ms = std::chrono::duration<double, std::milli>(polls[i] - polls[i - 1]).count();
        cycle.meanMs += ms;
        cycle.mostMs = std::max(cycle.mostMs, ms);
    }
    cycle.meanMs /= static_cast<double>(polls.size() - 2);
    return cycle;
}

}  // namespace

int main() {
    struct Framing {
        const char* name;
        PluginId plugin;
        PeerFramer framer;
    };
    const Framing framings[] = {{"RTU (serialframe)", PluginId::kSerialFrame, PeerFramer::Rtu},
                                {"ASCII (serialtext)", PluginId::kSerialText, PeerFramer::Ascii}};
    std::printf("in-time device's poll cycle, polling %u ms, time-out %u ms, two packets per device, %zu cycles\n",
                kPollingMs, kTimeoutMs, kCycles);
    std::printf("%-20s %22s %30s %8s\n", "framing", "alone: mean / most", "beside a silent device: mean / most",
                "ratio");
    for (const Framing& framing : framings) {
        const Cycle alone = MeasureCycle(framing.plugin, framing.framer, false);
        const Cycle beside = MeasureCycle(framing.plugin, framing.framer, true);
        // A mean of 0 marks a lone measurement with too few polls; the ratio is then printed as
        // 0.00 instead of dividing by it.
        std::printf("%-20s %10.0f / %6.0f ms %18.0f / %6.0f ms %8.2f\n", framing.name, alone.meanMs, alone.mostMs,
                    beside.meanMs, beside.mostMs, alone.meanMs > 0 ? beside.meanMs / alone.meanMs : 0.0);
    }
    return 0;
}
