// The program's life: start-up on a project, one instance only, quit on SIGTERM.
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <modbus.h>

#include "support/runtime_process.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

std::string ProjectWithServerPort(int port) {
    return "<KVZ Version=\"1\" Port=\"" + std::to_string(port) +
           "\" WhichPort=\"2\"><Vars><Tag ItemID=\"Counter\" DataType=\"2\" ModbusID=\"1\" ModbusType=\"3\" "
           "ModbusAddr=\"1\"/></Vars><JSs/></KVZ>";
}

bool CanConnect(int port) {
    modbus_t* master = modbus_new_tcp("127.0.0.1", port);
    const bool connected = modbus_connect(master) == 0;
    modbus_close(master);
    modbus_free(master);
    return connected;
}

TEST(RunTimeLifecycle, SecondInstanceRefusesWhileTheFirstKeepsServing) {
    CRunTimeProcess runtime;
    const int port = PickFreePort();
    runtime.WriteProject(ProjectWithServerPort(port));
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    EXPECT_EQ(runtime.RunSecondInstance(), 1);
    EXPECT_TRUE(CanConnect(port));
    const int status = runtime.Terminate();
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << runtime.Output();
    EXPECT_FALSE(CanConnect(port)) << "the Modbus port stays open after quit";
}

}  // namespace
}  // namespace velmora::testing
