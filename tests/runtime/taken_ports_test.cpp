// Ports the program cannot open: a taken Modbus TCP port and a serial port
// that does not exist are logged as errors with the port and the reason; a
// taken web port moves the web server on, and the log says so and names the
// port it got.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/runtime_process.h"
#include "support/taken_port.h"

namespace velmora::testing {
namespace {

TEST(TakenPorts, ModbusServersThatCannotOpenTheirPortSayWhich) {
    const int modbusPort = PickFreePort();
    CTakenPort taken(modbusPort);
    ASSERT_TRUE(taken.Taken());
    CRunTimeProcess runtime;
    const std::string missing = (runtime.Folder() / "no-such-tty").string();
    runtime.SetRunTimeSetting("Serial Ports", "COM10", missing);
    // ComPort counts from 0: the server's port is COM10.
    runtime.WriteProject("<KVZ Version=\"1\" Port=\"" + std::to_string(modbusPort) +
                         "\" WhichPort=\"2\" EnablePort=\"1\" ComPort=\"9\"><Vars/><JSs/></KVZ>");
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    const std::string output = runtime.Output();
    EXPECT_NE(output.find("ERROR Modbus TCP server not started: port " + std::to_string(modbusPort) +
                          ": Address already in use"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("Modbus TCP server on port"), std::string::npos) << output;
    EXPECT_NE(output.find("ERROR Modbus RTU server not started: \\\\.\\COM10 (" + missing +
                          "): No such file or directory"),
              std::string::npos)
        << output;
}

TEST(TakenPorts, TheWebPortIsLoggedOnceTheServerHasBoundOne) {
    CRunTimeProcess runtime;
    CTakenPort taken(runtime.WebPort());
    ASSERT_TRUE(taken.Taken());
    runtime.WriteProject("<KVZ Version=\"1\" Port=\"" + std::to_string(PickFreePort()) +
                         "\" WhichPort=\"2\"><Vars/><JSs/></KVZ>");
    const std::string line = "Web Server Listening Port:";
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    const std::string output = runtime.Output();
    const size_t at = output.find(line);
    ASSERT_NE(at, std::string::npos) << output;
    const int logged = std::atoi(output.c_str() + at + line.size());
    EXPECT_GT(logged, runtime.WebPort()) << output;
    EXPECT_LE(logged, runtime.WebPort() + 5) << output;
    EXPECT_EQ(output.find(line, at + 1), std::string::npos) << "one port line only\n" << output;
    EXPECT_TRUE(AcceptsConnections(logged));
    // The clear line is the web server's only error: none about each taken port.
    const size_t error = output.find("ERROR Web server");
    EXPECT_EQ(output.find("ERROR Web server: port " + std::to_string(runtime.WebPort()) + " is in use; web pages on " +
                          std::to_string(logged) + "\n"),
              error)
        << output;
    EXPECT_EQ(output.find("ERROR Web server", error + 1), std::string::npos) << output;
}

}  // namespace
}  // namespace velmora::testing
