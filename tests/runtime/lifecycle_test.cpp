// The program's life: start-up on a project, one instance only, quit on SIGTERM or SIGINT.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "gateway_under_test.h"
#include "support/libmodbus_peer.h"
#include "support/modbus_master.h"
#include "support/runtime_process.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// A project with one memory tag and no driver. The caller picks the port and passes it in, so that
// it can probe the same port later.
std::string ProjectWithServerPort(int port) {
    return "<KVZ Version=\"1\" Port=\"" + std::to_string(port) +
           "\" WhichPort=\"2\"><Vars><Tag ItemID=\"Counter\" DataType=\"2\" ModbusID=\"1\" ModbusType=\"3\" "
           "ModbusAddr=\"1\"/></Vars><JSs/></KVZ>";
}

// One connect attempt.
bool CanConnect(int port) { return CModbusMaster(port).Connect(0ms); }

// The order of the steps carries the proof: the second instance runs while the first is up, the
// port is probed after the refusal, and once more after the first has ended. The last probe has to
// fail, which shows that the earlier one reached this program and not some other listener.
TEST(RunTimeLifecycle, SecondInstanceRefusesWhileTheFirstKeepsServing) {
    CRunTimeProcess runtime;
    const int port = PickFreePort();
    runtime.WriteProject(ProjectWithServerPort(port));
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    EXPECT_EQ(runtime.RunSecondInstance(), 1);
    const std::string profile = (runtime.Folder() / "VelmoraRunTime" / "VelmoraRunTime.ini").string();
    EXPECT_EQ(runtime.SecondInstanceOutput(), "VelmoraRunTime is running already with the profile " + profile + "!\n")
        << "the program by its name and the profile it serves";
    EXPECT_TRUE(CanConnect(port));
    // A result of -1 is no wait status, so it is ruled out before the macros take the value apart.
    // WIFEXITED is tested first because WEXITSTATUS means something only for a process that
    // exited, not for one killed by a signal.
    const int status = runtime.Terminate();
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << runtime.Output();
    EXPECT_FALSE(CanConnect(port)) << "the Modbus port stays open after quit";
}

// The search resumes one character past each hit, so overlapping hits count too: "aa" is found
// twice in "aaa", at 0 and at 1.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(RunTimeLifecycle, ModbusConnectionsAreCappedByTheRunTimeSetting) {
    CRunTimeProcess runtime;
    const int port = PickFreePort();
    // Unit 1 is a device of a driver that polls nothing.
    runtime.WriteProject("<KVZ Version=\"1\" Port=\"" + std::to_string(port) +
                         "\" WhichPort=\"2\"><Driver Name=\"P\" PluginName=\"netmbap\" PluginType=\"1\"><Channels>"
                         "<Channel Name=\"C\" IP=\"127.0.0.1\" Port=\"1\"><Devices><Device Name=\"D\" DeviceID=\"1\"/>"
                         "</Devices></Channel></Channels></Driver><Vars/><JSs/></KVZ>");
    runtime.SetRunTimeSetting("ModbusServer", "MaxConnections", "2");
    runtime.SetRunTimeSetting("ModbusServer", "MaxConnectionsPerAddress", "2");
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    CModbusMaster first(port);
    CModbusMaster second(port);
    // Each master reads as soon as it has connected, which proves that it is served and leaves the
    // first quiet for longer than the second.
    ASSERT_TRUE(first.Connect() && first.ReadRegister(1));
    ASSERT_TRUE(second.Connect() && second.ReadRegister(1));

    // Each master beyond the cap is served in the place of the one quiet longest.
    std::vector<std::unique_ptr<CModbusMaster>> beyond;
    // With a cap of 2 the third connection takes the place of the first, the fourth that of the
    // second, and the fifth that of the third. The vector keeps the new masters alive: one
    // destroyed at the end of its round would give up its place, and the next would push nobody
    // out.
    for (int extra = 0; extra < 3; ++extra) {
        beyond.push_back(std::make_unique<CModbusMaster>(port));
        ASSERT_TRUE(beyond.back()->Connect());
        EXPECT_TRUE(beyond.back()->ReadRegister(1)) << "connection " << extra + 3 << " was not served";
    }
    EXPECT_FALSE(first.ReadRegister(1));
    EXPECT_FALSE(second.ReadRegister(1));
    EXPECT_TRUE(beyond.back()->ReadRegister(1));
    // One line for the address within the minute, with its count; the rest are told at the next line.
    const std::string logged =
        "ERROR Modbus TCP connections full (2 served, 2 per address): connections from 127.0.0.1"
        " closed: 1; most connections held by 127.0.0.1";
    ASSERT_TRUE(runtime.WaitForOutput(logged, 5s)) << runtime.Output();
    // Three connections were closed but one line is expected, written at the first closing, hence
    // the 1 in its count. The wait above comes first, so the line is already in the output when it
    // is counted.
    EXPECT_EQ(Occurrences(runtime.Output(), "Modbus TCP connections full"), 1u) << runtime.Output();
}

// The port named by the web server's log line, 0 when it logged none.
int LoggedWebPort(const std::string& output) {
    const std::string line = "Web server listening on port ";
    const size_t at = output.find(line);
    return at == std::string::npos ? 0 : std::atoi(output.c_str() + at + line.size());
}

class QuitSignal : public ::testing::TestWithParam<int> {};

// A busy gateway (a polling driver, a script, a connected master) ends on the
// signal through the quit path, exit code 0, and leaves no port open.
TEST_P(QuitSignal, EndsABusyGatewayCleanly) {
    // Declared before the runtime, the device is destroyed after it, so the gateway keeps its
    // device even when an assertion leaves the test early.
    drivers::testing::CLibmodbusTcpServer device;
    ASSERT_TRUE(device.Start());
    device.SetHolding(0, 42);
    GatewayProjectText project;
    project.serverPort = PickFreePort();
    project.devicePort = device.Port();
    project.deviceTags = DeviceTag("T", 2, 1, 5);
    project.memoryTags = MemoryTag("Follow", 2, 1);
    project.script = "SetTagValue(\"Follow\", ReadFromTag(\"P.C.D.T\"));";
    CRunTimeProcess runtime;
    runtime.WriteProject(project.Xml());
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    CModbusMaster master(project.serverPort);
    ASSERT_TRUE(master.Connect());
    // The 42 gets to register 1 by the whole chain: polled from the device's register 0 into T,
    // copied by the script into Follow, served to the master. Waiting for it makes sure that
    // driver, script and server are all at work before the signal comes.
    ASSERT_TRUE(master.WaitForRegisters(1, {42})) << runtime.Output();
    const int webPort = LoggedWebPort(runtime.Output());

    // The signal under test goes straight to the process; Terminate then supplies the wait status,
    // or -1 if the program has not ended within 20 s.
    ASSERT_EQ(::kill(runtime.Pid(), GetParam()), 0);
    const int status = runtime.Terminate(20s);
    ASSERT_NE(status, -1) << "no end within 20 s\n" << runtime.Output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << runtime.Output();
    EXPECT_NE(runtime.Output().find("Quit signal received"), std::string::npos);
    EXPECT_FALSE(master.ReadRegisters(1, 1)) << "the master's connection outlived the program";
    EXPECT_FALSE(CanConnect(project.serverPort));
    if (webPort != 0) {
        EXPECT_FALSE(CanConnect(webPort));
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == SIGTERM ? std::string("SIGTERM") : std::string("SIGINT");
                         });

}  // namespace
}  // namespace velmora::testing
