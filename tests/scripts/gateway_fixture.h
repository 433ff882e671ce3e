#pragma once
// A test with the real runtime on a gateway project: a libmodbus server that
// the project's device polls, and a libmodbus master on the runtime's server.
#include <memory>

#include <gtest/gtest.h>

#include "gateway_project.h"
#include "support/libmodbus_peer.h"
#include "support/modbus_master.h"
#include "support/runtime_process.h"
#include "support/wait_until.h"

namespace velmora::testing {

class GatewayRunTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plc.Start());
        project.serverPort = PickFreePort();
        project.plcPort = plc.Port();
    }

    // Writes the project, starts the runtime and connects the master.
    void StartGateway() {
        runtime.WriteProject(project.Xml());
        ASSERT_TRUE(runtime.Start()) << runtime.Output();
        master = std::make_unique<CModbusMaster>(project.serverPort);
        ASSERT_TRUE(master->Connect()) << runtime.Output();
    }

    drivers::testing::CLibmodbusTcpServer plc;
    CRunTimeProcess runtime;
    GatewayProject project;
    std::unique_ptr<CModbusMaster> master;
};

}  // namespace velmora::testing
