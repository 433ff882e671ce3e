// A session's waits, through a server built with short limits: a master that
// sends part of a header costs nothing while it waits, and is closed at the
// idle limit with its bytes reported.
#include <sys/resource.h>

#include <memory>
#include <thread>
#include <vector>

#include "slave_test_support.h"
#include "tcp_port.h"
#include "tcp_server.h"

namespace slavekit_test {
namespace {

std::atomic<int> g_partialFrames{0};

void CountPartialFrames(int direction, const uint8_t*, int length) {
    if (direction == SLAVEKIT_FRAME_RECEIVED && length == 3) ++g_partialFrames;
}

long VoluntarySwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

TEST(TcpSessionWaits, PartialHeadersSleepInPollUntilTheIdleLimit) {
    constexpr int kMasters = 20;
    slavekit::CSlaveDeviceList devices;
    slavekit::CHostCallbacks callbacks;
    callbacks.message = CountPartialFrames;
    slavekit::TcpServerLimits limits;
    limits.timeouts.idle = milliseconds(2000);
    slavekit::CTcpSlaveServer server(devices, callbacks);
    server.SetLimits(limits);
    uint16_t port = 0;
    for (int attempt = 0; attempt < 5 && port == 0; ++attempt) {
        const uint16_t candidate = FreeLoopbackPort();
        if (server.Start(candidate)) port = candidate;
    }
    ASSERT_NE(port, 0);

    std::vector<std::unique_ptr<RawClient>> masters;
    for (int i = 0; i < kMasters; ++i) {
        masters.push_back(std::make_unique<RawClient>(port));
        ASSERT_TRUE(masters.back()->Connected());
        masters.back()->Send(Hex("00 01 00"));
    }
    std::this_thread::sleep_for(milliseconds(200));
    // A session that polled every millisecond would switch about 800 times here.
    const long before = VoluntarySwitches();
    std::this_thread::sleep_for(milliseconds(800));
    EXPECT_LT(VoluntarySwitches() - before, 200);

    for (const auto& master : masters) EXPECT_TRUE(master->WaitClosed(milliseconds(4000)));
    EXPECT_EQ(g_partialFrames.load(), kMasters);
    server.Stop();
}

}  // namespace
}  // namespace slavekit_test
