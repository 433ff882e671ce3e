// A serial device that goes away and comes back under the same port name: a
// socat pty pair with a libmodbus RTU server on its far end is removed and
// made again, as a re-plugged USB adapter is.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "framework/poll_device.h"
#include "support/libmodbus_peer.h"
#include "support/socat_pty_pair.h"
#include "support/tag_probe.h"

namespace velmora::drivers {
namespace {

using namespace std::chrono_literals;
using testing::CTagProbe;

constexpr uint32_t kTimeoutMs = 200;
constexpr auto kPollingTime = 50ms;
constexpr auto kReturnDeadline = 2s;

// The device on the far end of the line: socat and the RTU server on its peer link.
class CSerialDevice {
public:
    explicit CSerialDevice(const std::filesystem::path& folder)
        : m_peerLink(folder / "peer"), m_line(folder / "port", m_peerLink) {}
    ~CSerialDevice() { Unplug(); }

    bool Plug() {
        if (!m_line.Start()) return false;
        m_peer = ::open(m_peerLink.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        m_server = std::make_unique<testing::CLibmodbusRtuServer>();
        return m_peer >= 0 && m_server->Start(m_peer);
    }
    void Unplug() {
        m_server.reset();
        if (m_peer >= 0) ::close(m_peer);
        m_peer = -1;
        m_line.Stop();
    }

private:
    std::filesystem::path m_peerLink;
    testing::CSocatPtyPair m_line;
    int m_peer = -1;
    std::unique_ptr<testing::CLibmodbusRtuServer> m_server;
};

// Polls until the tag reports the quality or the time is up; the time it took.
std::chrono::steady_clock::duration PollUntil(CPollDevice& device, CTagProbe& probe, int quality,
                                              std::chrono::steady_clock::duration limit) {
    const auto start = std::chrono::steady_clock::now();
    probe.Clear();
    while (std::chrono::steady_clock::now() - start < limit) {
        device.Poll();
        if (probe.Count() > 0 && probe.Last().quality == quality) break;
        std::this_thread::sleep_for(kPollingTime);
    }
    return std::chrono::steady_clock::now() - start;
}

TEST(SerialPortReturn, TagsGoBadWhileTheDeviceIsGoneAndGoodSoonAfterItReturns) {
    const auto folder = std::filesystem::temp_directory_path() / ("velmora-serial-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    CSerialDevice serial(folder);
    ASSERT_TRUE(serial.Plug());

    const CPluginProfile& profile = GetPluginProfile(PluginId::kSerialFrame);
    CNotifySinks sinks;
    testing::InstallProbeSinks(sinks);
    CChannelIo io(MakeSerialTransport({(folder / "port").string(), 115200, 8, 0, 0, 0, kTimeoutMs}),
                  MakeFraming(profile.framing, profile.revision.framing), profile.revision, sinks);
    CPollDevice device(io, 1, 0, 0, nullptr);
    CTagProbe probe;
    ASSERT_NE(device.AddTag(kAreaHoldingRegister, "11", kTypeWord, &probe), nullptr);

    for (int round = 0; round < 2; ++round) {
        PollUntil(device, probe, kQualityGood, 10s);
        ASSERT_EQ(probe.Last().quality, kQualityGood) << "round " << round;
        EXPECT_EQ(probe.Last().value.value.word, 10);

        serial.Unplug();
        PollUntil(device, probe, kQualityBad, 10s);
        ASSERT_EQ(probe.Last().quality, kQualityBad) << "round " << round;

        ASSERT_TRUE(serial.Plug());
        const auto took = PollUntil(device, probe, kQualityGood, 10s);
        EXPECT_EQ(probe.Last().quality, kQualityGood) << "round " << round;
        EXPECT_LT(took, kReturnDeadline) << "round " << round << ": "
                                         << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                                         << " ms";
    }
    serial.Unplug();
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace velmora::drivers
