// The serial Modbus servers open the ports their names resolve to: COM10
// ("\\.\COM10", ComPort 9) and COM9 ("COM9:", ComPort2 8) mapped to pty
// slaves in the runtime's profile; a raw RTU request on each pty master is
// answered, on COM9 at 56000 baud, a rate without a termios constant.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "common/profile_store.h"
#include "common/serial_line_rate.h"
#include "manager_fixture.h"
#include "support/pty_pair.h"

namespace velmora::test {
namespace {

using drivers::testing::CPtyPair;

// Read one holding register at address 0 of unit 1, with its CRC.
const std::vector<uint8_t> kReadRequest{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
// The register holds 0.
const std::vector<uint8_t> kReadReply{0x01, 0x03, 0x02, 0x00, 0x00, 0xB8, 0x44};

// Sends the request and collects the reply bytes, at most two seconds.
std::vector<uint8_t> Exchange(int fd, const std::vector<uint8_t>& request, size_t replyLength) {
    std::vector<uint8_t> reply;
    if (::write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) return reply;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (reply.size() < replyLength && std::chrono::steady_clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 50) <= 0) continue;
        uint8_t buffer[64];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) reply.insert(reply.end(), buffer, buffer + got);
    }
    return reply;
}

using SerialServers = ManagerTest;

TEST_F(SerialServers, OpenThePortsTheirNamesResolveTo) {
    CPtyPair com10;
    CPtyPair com9;
    ASSERT_TRUE(com10.IsOpen() && com9.IsOpen());
    std::filesystem::create_directories(folder / kRunTimeCompany);
    WriteRegString(kRunTimeCompany, kRunTimeApplication, "Serial Ports", "COM10", com10.SlavePath());
    WriteRegString(kRunTimeCompany, kRunTimeApplication, "Serial Ports", "COM9", com9.SlavePath());
    Load(ProjectXml(port,
                    "EnablePort=\"1\" ComPort=\"9\" BaudRate=\"6\" EnablePort2=\"1\" ComPort2=\"8\" BaudRate2=\"8\"",
                    DriverXml("P", "fakeplain", 500, ChannelXml("10.0.0.1", DeviceXml("D", 1, ""))),
                    VarXml("M", 2, 1)));
    Manager().Start();
    EXPECT_EQ(Exchange(com10.Master(), kReadRequest, kReadReply.size()), kReadReply);
    EXPECT_EQ(Exchange(com9.Master(), kReadRequest, kReadReply.size()), kReadReply);
    EXPECT_EQ(SerialLineRate(com10.Master()), 19200u);
    EXPECT_EQ(SerialLineRate(com9.Master()), 56000u);
    EXPECT_TRUE(HasLogLine("Modbus RTU server on COM9: (" + com9.SlavePath() + ") at 56000 baud"));

    Manager().Stop();  // the ports are given back: nothing answers any more
    EXPECT_TRUE(Exchange(com10.Master(), kReadRequest, kReadReply.size()).empty());
}

}  // namespace
}  // namespace velmora::test
