// A project built through the node, tag and variable dialogs runs in the real
// runtime as built: the variables are served at the addresses the dialogs
// placed them on, and the device tag is polled from its device.
#include <wx/filename.h>

#include <fstream>
#include <sstream>

#include "dialogs/dlg_group.h"
#include "dialogs/mask_bit_combo.h"
#include "dialogs/dlg_new_variable.h"
#include "dialogs/dlg_tag.h"
#include "dialogs/dlg_variables.h"
#include "frame/command_ids.h"
#include "node_test_support.h"
#include "script/script_list.h"
#include "support/libmodbus_peer.h"
#include "support/modbus_master.h"
#include "support/runtime_process.h"
#include "support/wait_until.h"
#include "tag/tag_item.h"

namespace velmora::tool::testing {
namespace {

using namespace std::chrono_literals;
using velmora::testing::CModbusMaster;
using velmora::testing::CRunTimeProcess;

constexpr uint16_t kDeviceRegister = 4;  // the tag's address "5", counted from 0
constexpr int kHoldingRow = 3;
// The value needs more than 16 bits: 70000 is 65536 + 4464, so it is served as a low word of 4464
// and a high word of 1.
constexpr uint32_t kBig = 70000;

class BuiltProject : public NodeDialogTest {
protected:
    // The owner is selected first because the document's NewTag takes no argument and works from
    // the selection. The tag is then looked up by name in the owner, so a dialog that created
    // nothing shows up as a null result.
    CTagItem* NewTag(CGroupNode& owner, const std::function<void(CDlgTag&)>& fill, const std::string& name) {
        doc->SelectNode(&owner);
        wxTEST_DIALOG(doc->NewTag(), Fill<CDlgTag>(fill));
        return owner.FindTagByName(name);
    }
    // Runs the list's own command and fills the dialog it opens, then finds the variable by name
    // in the model. The address passed in is only what is typed: the variable may end up at
    // another one, so callers read ModbusAddr from the result.
    CTagItem* NewVariable(CDlgVariables& list, const std::string& name, int dataType, int modbusAddr,
                          const std::string& value) {
        wxTEST_DIALOG(list.RunCommand(ID_VARIABLE_NEW), Fill<CDlgNewVariable>([&](CDlgNewVariable& d) {
                          SetText(d, IDC_VARIABLE_NAME, name);
                          // Rows count from 0 and data types from 1, hence the minus one. The
                          // register type below is used as its row unchanged.
                          Choose(d, IDC_DATA_TYPE, dataType - 1);
                          Choose(d, IDC_MODBUS_TYPE, kModbusHoldingRegisters);
                          SetText(d, IDC_MODBUS_ADDRESS, std::to_string(modbusAddr));
                          SetText(d, IDC_VARIABLE_VALUE, value);
                      }));
        return doc->Model().Variables().FindTagByName(name);
    }
    // Reads in binary so that no line ending is changed. A file that cannot be opened gives an
    // empty string, not an error.
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(BuiltProject, IsServedAndPolledAsTheDialogsBuiltIt) {
    // The device listens and holds its value before the project is built, because the channel
    // dialog below needs its port.
    drivers::testing::CLibmodbusTcpServer field;
    ASSERT_TRUE(field.Start());
    field.SetHolding(kDeviceRegister, 4321);
    doc->Model().Servers.Port = velmora::testing::PickFreePort();

    CDriverNode& driver = NewDriver("netmbap", "Field");
    wxTEST_DIALOG(doc->NewChannel(driver), Fill<CDlgNetWork>([&](CDlgNetWork& d) {
                      SetText(d, IDC_NODE_NAME, "Line");
                      SetText(d, IDC_NETWORK_IP, "127.0.0.1");
                      SetText(d, IDC_NETWORK_PORT, std::to_string(field.Port()));
                  }));
    // Nodes are created from the top down, driver, channel, device, group, since each call takes
    // its parent. Index 0 is the one child just added.
    CDeviceNode& pump = NewDevice(*driver.Channels().GetAt(0), "Pump", 1);
    wxTEST_DIALOG(doc->NewGroup(pump), Fill<CDlgGroup>([](CDlgGroup& d) { SetText(d, IDC_NODE_NAME, "Tanks"); }));
    CGroupNode& tanks = *pump.Groups().GetAt(0);

    // The tag reads the device's register 5 and is itself served to masters at holding register 5.
    // Its path of driver, channel, device and tag is what the script below uses.
    CTagItem* level = NewTag(pump, [](CDlgTag& d) {
        SetText(d, IDC_TAG_NAME, "Level");
        Choose(d, IDC_TAG_REGISTER, kHoldingRow);
        SetText(d, IDC_TAG_ADDRESS, "5");
        Choose(d, IDC_DATA_TYPE, kTypeWord - 1);
        Choose(d, IDC_MODBUS_TYPE, kModbusHoldingRegisters);
        SetText(d, IDC_MODBUS_ADDRESS, "5");
    }, "Level");
    ASSERT_NE(level, nullptr);
    ASSERT_NE(NewTag(tanks, [](CDlgTag& d) {
                  SetText(d, IDC_TAG_NAME, "Alarms");
                  Choose(d, IDC_TAG_REGISTER, kHoldingRow);
                  SetText(d, IDC_TAG_ADDRESS, "6");
                  Choose(d, IDC_DATA_TYPE, kTypeWord - 1);
                  SetCheck(d, IDC_TAG_MASK_ENABLE, true);
                  Control<CMaskBitCombo>(d, IDC_TAG_MASK_BITS).SetChecked(1, true);
                  Choose(d, IDC_MODBUS_TYPE, kModbusInputRegisters);
                  SetText(d, IDC_MODBUS_ADDRESS, "1");
              }, "Alarms"),
              nullptr);
    // A float fills two registers, so this tag reads 7 and 8 next to the 6 of Alarms, and is
    // served at input registers 2 and 3 next to 1. For both group tags only their creation is
    // checked here, while their values are not read.
    ASSERT_NE(NewTag(tanks, [](CDlgTag& d) {
                  SetText(d, IDC_TAG_NAME, "Pressure");
                  Choose(d, IDC_TAG_REGISTER, kHoldingRow);
                  SetText(d, IDC_TAG_ADDRESS, "7");
                  Choose(d, IDC_DATA_TYPE, kTypeFloat - 1);
                  SetCheck(d, IDC_TAG_SCALING_ENABLE, true);
                  Choose(d, IDC_MODBUS_TYPE, kModbusInputRegisters);
                  SetText(d, IDC_MODBUS_ADDRESS, "2");
              }, "Pressure"),
              nullptr);

    CDlgVariables list(parent, *doc, false);
    CTagItem* counter = NewVariable(list, "Counter", kTypeWord, 20, "7");
    // Counter already holds register 20, so Big goes to 21 and fills 21 and 22. Copy at 30 stays
    // clear of both.
    CTagItem* big = NewVariable(list, "Big", kTypeDWord, 20, "70000");  // moved past Counter
    CTagItem* copy = NewVariable(list, "Copy", kTypeWord, 30, "0");
    ASSERT_TRUE(counter && big && copy);
    EXPECT_EQ(big->ModbusAddr, 21);
    auto script = std::make_unique<CScriptItem>();
    script->JSName = "Follow";
    script->Interval = 100;
    // Copy starts at 0, so any other value a master reads there has come from Level through this
    // script.
    script->Script = "MoveValue(\"Field.Line.Pump.Level\", \"Copy\");";
    doc->Model().Scripts().AddItem(std::move(script));

    const std::filesystem::path saved = home.Path() / "built.zvp";
    ASSERT_TRUE(doc->OnSaveDocument(saved));
    ASSERT_EQ(doc->GetLinkResult(), 1);
    CRunTimeProcess runtime;
    // The runtime gets the bytes of the saved file, so the writer is tested along with the
    // dialogs.
    runtime.WriteProject(ReadFile(saved));
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    CModbusMaster master(doc->Model().Servers.Port);
    ASSERT_TRUE(master.Connect());

    EXPECT_TRUE(master.WaitForRegisters(counter->ModbusAddr, {7})) << runtime.Output();
    // The low word comes first: {4464, 1}.
    EXPECT_TRUE(master.WaitForRegisters(big->ModbusAddr, {kBig & 0xFFFF, kBig >> 16}));
    // 4321 passes through the whole chain: device register, Level, script, Copy, master.
    EXPECT_TRUE(master.WaitForRegisters(copy->ModbusAddr, {4321})) << runtime.Output();
    // A master's write to the device tag's register reaches the device.
    ASSERT_TRUE(master.WriteRegisters(level->ModbusAddr, {99}));
    // The device is asked directly, so a value that only changed inside the runtime would not
    // pass.
    EXPECT_TRUE(velmora::testing::WaitUntil([&] { return field.Holding(kDeviceRegister) == 99; }, 10s));
    // The written value then has to travel on through Level and the script as well.
    EXPECT_TRUE(master.WaitForRegisters(copy->ModbusAddr, {99}));
}

}  // namespace
}  // namespace velmora::tool::testing
