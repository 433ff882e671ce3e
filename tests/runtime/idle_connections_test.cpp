// Masters that connect and then say nothing hold places of the program's Modbus
// TCP server only until a new master needs one: at the cap the connection quiet
// longest is closed, and the log names its address.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "gateway_under_test.h"
#include "support/libmodbus_peer.h"
#include "support/modbus_master.h"
#include "support/runtime_process.h"

namespace velmora::testing {
namespace {

// A connection to 127.0.0.1 that sends nothing.
class CQuietConnection {
public:
    explicit CQuietConnection(int port) : m_fd(ConnectToLoopback(port)) {}
    ~CQuietConnection() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Connected() const { return m_fd >= 0; }
    // True once the server has closed it.
    bool WaitClosed(std::chrono::milliseconds timeout) const {
        pollfd entry{m_fd, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(timeout.count())) <= 0) return false;
        char byte;
        return ::recv(m_fd, &byte, 1, 0) <= 0;
    }

private:
    int m_fd;
};

TEST(IdleModbusConnections, GiveWayToANewMasterAtTheCap) {
    drivers::testing::CLibmodbusTcpServer device;
    ASSERT_TRUE(device.Start());
    GatewayProjectText project;
    project.serverPort = PickFreePort();
    project.devicePort = device.Port();
    project.memoryTags = MemoryTag("M", 2, 5);
    CRunTimeProcess runtime;
    runtime.SetRunTimeSetting("ModbusServer", "MaxConnections", "3");
    runtime.SetRunTimeSetting("ModbusServer", "MaxConnectionsPerAddress", "3");
    runtime.WriteProject(project.Xml());
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    ASSERT_TRUE(runtime.WaitForOutput("Modbus TCP server on port", std::chrono::seconds(10))) << runtime.Output();

    std::vector<std::unique_ptr<CQuietConnection>> quiet;
    // The server takes connections in the order they were made: the first is quiet longest.
    for (int i = 0; i < 3; ++i) {
        quiet.push_back(std::make_unique<CQuietConnection>(project.serverPort));
        ASSERT_TRUE(quiet.back()->Connected());
    }
    CModbusMaster master(project.serverPort);
    ASSERT_TRUE(master.Connect());
    // Answered once the server has made room; a loaded machine may take longer than one request's wait.
    EXPECT_TRUE(master.WaitForRegister(5, 0, std::chrono::seconds(30))) << runtime.Output();
    EXPECT_TRUE(quiet.front()->WaitClosed(std::chrono::seconds(10)));
    EXPECT_FALSE(quiet.back()->WaitClosed(std::chrono::milliseconds(100)));
    EXPECT_TRUE(runtime.WaitForOutput(
        "Modbus TCP connections full (3 served, 3 per address): connections from 127.0.0.1"
        " closed: 1; most connections held by 127.0.0.1",
        std::chrono::seconds(10)))
        << runtime.Output();
}

}  // namespace
}  // namespace velmora::testing
