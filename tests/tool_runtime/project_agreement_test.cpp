// A project built and saved by the configuration tool's model runs in the
// real runtime: its variables are served where the address registry placed
// them, and its device tag is polled through the plug-in its driver names.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/doc.h"
#include "support/libmodbus_peer.h"
#include "support/modbus_master.h"
#include "support/project_builder.h"
#include "support/protocol_folder.h"
#include "support/runtime_process.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"
#include "tag/tag_item.h"

namespace velmora::tool {
namespace {

using namespace std::chrono_literals;
using velmora::testing::CModbusMaster;
using velmora::testing::CRunTimeProcess;

constexpr uint16_t kDeviceRegister = 4;  // the device tag's address "5", counted from 0
constexpr uint32_t kBig = 70000;

TEST(ToolAndRunTime, ASavedProjectIsServedAndPolledAsTheToolPlacedIt) {
    drivers::testing::CLibmodbusTcpServer field;
    ASSERT_TRUE(field.Start());
    field.SetHolding(kDeviceRegister, 4321);

    testing::ProtocolFolder shipped;
    CDoc doc(CDoc::Services{});
    CProjectModel& model = doc.Model();
    model.Servers.Port = velmora::testing::PickFreePort();
    CDriverNode& driver = testing::AddDriver(model, "Field", "netmbap");
    ASSERT_EQ(driver.PluginType, kPluginNetwork);
    auto& line = static_cast<CNetWorkChannel&>(testing::AddChannel(driver, "Line"));
    line.IP = "127.0.0.1";
    line.Port = field.Port();
    line.TimeOut = 1000;
    CDeviceNode& pump = testing::AddDevice(line, "Pump", 1);
    const int holding = driver.FindRegisterByName("Holding Register")->RegID;
    CTagItem& level = testing::AddTag(pump, "Level", holding, "5", kTypeWord, kModbusInputs, 0);
    CTagItem& counter = testing::AddVariable(model, "Counter", kTypeWord, kModbusHoldingRegisters, 0, " 7 ");
    CTagItem& big = testing::AddVariable(model, "Big", kTypeDWord, kModbusHoldingRegisters, 0, "70000");
    CTagItem& copy = testing::AddVariable(model, "Copy", kTypeWord, kModbusHoldingRegisters, 0, "0");
    auto script = std::make_unique<CScriptItem>();
    script->JSName = "Follow";
    script->Interval = 100;
    script->Script = "MoveValue(\"Field.Line.Pump.Level\", \"Copy\");";
    model.Scripts().AddItem(std::move(script));
    doc.ClearTagHandles();
    doc.LinkModbusRegisters();
    ASSERT_EQ(level.ModbusType, kModbusHoldingRegisters);
    ASSERT_EQ(level.ModbusAddr, 5);

    testing::TempFolder folder;
    ASSERT_TRUE(doc.OnSaveDocument(folder / "tool.zvp"));
    ASSERT_EQ(doc.GetLinkResult(), 1);
    CRunTimeProcess runtime;
    runtime.WriteProject(folder.Read("tool.zvp"));
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    CModbusMaster master(model.Servers.Port);
    ASSERT_TRUE(master.Connect());

    EXPECT_TRUE(master.WaitForRegisters(counter.ModbusAddr, {7})) << runtime.Output();
    EXPECT_TRUE(master.WaitForRegisters(big.ModbusAddr, {kBig & 0xFFFF, kBig >> 16}));
    EXPECT_TRUE(master.WaitForRegisters(copy.ModbusAddr, {4321})) << runtime.Output();

    // A master's write to the device tag's register reaches the device.
    ASSERT_TRUE(master.WriteRegisters(level.ModbusAddr, {99}));
    EXPECT_TRUE(velmora::testing::WaitUntil([&] { return field.Holding(kDeviceRegister) == 99; }, 10s));
    EXPECT_TRUE(master.WaitForRegisters(copy.ModbusAddr, {99}));
}

}  // namespace
}  // namespace velmora::tool
