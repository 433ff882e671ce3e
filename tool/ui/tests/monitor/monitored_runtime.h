#pragma once
// A project served by the real runtime for the monitoring tests: driver
// "Field" with channel "Line" polling the device "Pump" (a libmodbus server)
// for its tag "Level", the device's communication status tag, the holding-register variable "Counter" (7 at start)
// and the coil variable "Valve". The document monitors it as a remote gateway
// (the monitor session is told the runtime's web port). Another program may
// hold the web port of the runtime's profile, so that it serves the next one.
#include <gtest/gtest.h>

#include <memory>

#include "nodes/channel_node.h"
#include "support/libmodbus_peer.h"
#include "support/runtime_process.h"
#include "support/taken_port.h"
#include "tagview/tag_view_fixture.h"

namespace velmora::tool::testing {

class MonitoredRunTimeTest : public UiTest {
protected:
    static constexpr uint16_t kFieldRegister = 4;  // the device tag's address "5", counted from 0
    static constexpr uint16_t kFieldStart = 4321;

    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(field.Start());
        field.SetHolding(kFieldRegister, kFieldStart);
        doc = std::make_unique<CDoc>(CDoc::Services{&views, nullptr, &prompts, stopCommand, nullptr});
        CProjectModel& model = doc->Model();
        model.Servers.Port = velmora::testing::PickFreePort();
        CDriverNode& driver = AddDriver(model, "Field", "netmbap");
        auto& line = static_cast<CNetWorkChannel&>(AddChannel(driver, "Line"));
        line.IP = "127.0.0.1";
        line.Port = field.Port();
        line.TimeOut = 1000;
        pump = &AddDevice(line, "Pump", 1);
        level = &AddTag(*pump, "Level", driver.FindRegisterByName("Holding Register")->RegID, "5", kTypeWord,
                        kModbusHoldingRegisters, 0);
        counter = &AddVariable(model, "Counter", kTypeWord, kModbusHoldingRegisters, 0, "7");
        valve = &AddVariable(model, "Valve", kTypeBoolean, kModbusCoils, 0, "0");
        pump->EnsureCommStatusTag();
        doc->ClearTagHandles();
        doc->LinkModbusRegisters();
        ASSERT_TRUE(doc->OnSaveDocument(dir / "monitored.zvp"));
        runtime.WriteProject(dir.Read("monitored.zvp"));
        if (holdProfileWebPort) {
            takenWebPort = std::make_unique<velmora::testing::CTakenPort>(runtime.WebPort());
            ASSERT_TRUE(takenWebPort->Taken());
        }
        ASSERT_TRUE(runtime.Start("Web server listening on port")) << runtime.Output();
        doc->SetLocalMode(false);
        model.Settings.GatewayIP = "127.0.0.1";
    }
    void TearDown() override {
        doc.reset();
        UiTest::TearDown();
    }

    drivers::testing::CLibmodbusTcpServer field;
    velmora::testing::CRunTimeProcess runtime;
    ProtocolFolder protocols;
    TempFolder dir;
    FakePrompts prompts;
    ForwardingViews views;  // to the test's tag view, when it has one
    IStopCommand* stopCommand = nullptr;  // the document's, set before SetUp
    bool holdProfileWebPort = false;      // another program holds the runtime profile's web port; set before SetUp
    std::unique_ptr<velmora::testing::CTakenPort> takenWebPort;
    std::unique_ptr<CDoc> doc;
    CDeviceNode* pump = nullptr;
    CTagItem* level = nullptr;
    CTagItem* counter = nullptr;
    CTagItem* valve = nullptr;
};

}  // namespace velmora::tool::testing
