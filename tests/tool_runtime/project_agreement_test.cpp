// A project built and saved by the configuration tool's model runs in the
// real runtime: its variables are served where the address registry placed
// them, and its device tag is polled through the plug-in its driver names.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <pugixml.hpp>

#include "common/number_text.h"
#include "common/tag_scaling.h"
#include "document/doc.h"
#include "http_client.h"
#include "soap_texts.h"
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
// Too large for one 16-bit register: 70000 = 1 * 65536 + 4464, so Big takes up two.
constexpr uint32_t kBig = 70000;

// The device "Pump" on the channel "Line" of the netmbap driver "Field", which
// polls the field device at the port.
CDeviceNode& AddFieldPump(CProjectModel& model, int fieldPort) {
    CDriverNode& driver = testing::AddDriver(model, "Field", "netmbap");
    // The cast is right only for a driver whose channels are network channels; the first test
    // asserts the plug-in type of this driver.
    auto& line = static_cast<CNetWorkChannel&>(testing::AddChannel(driver, "Line"));
    line.IP = "127.0.0.1";
    line.Port = fieldPort;
    line.TimeOut = 1000;
    return testing::AddDevice(line, "Pump", 1);
}

// Follows values both ways. 4321 goes from the field device through Level and the script into
// Copy, where the master reads it; then 99 goes from the master through Level to the device and on
// into Copy.
TEST(ToolAndRunTime, ASavedProjectIsServedAndPolledAsTheToolPlacedIt) {
    drivers::testing::CLibmodbusTcpServer field;
    ASSERT_TRUE(field.Start());
    field.SetHolding(kDeviceRegister, 4321);

    testing::ProtocolFolder shipped;
    CDoc doc(CDoc::Services{});
    CProjectModel& model = doc.Model();
    model.Servers.Port = velmora::testing::PickFreePort();
    CDeviceNode& pump = AddFieldPump(model, field.Port());
    const CDriverNode& driver = *pump.GetDriver();
    ASSERT_EQ(driver.PluginType, kPluginNetwork);
    const int holding = driver.FindRegisterByName("Holding Register")->RegID;
    // Goes in with kModbusInputs, while the assertions after linking expect
    // kModbusHoldingRegisters, so the linking step has to settle the type as well as the address.
    CTagItem& level = testing::AddTag(pump, "Level", holding, "5", kTypeWord, kModbusInputs, 0);
    // The spaces around the 7 belong to the test: the runtime has to serve the plain number 7.
    CTagItem& counter = testing::AddVariable(model, "Counter", kTypeWord, kModbusHoldingRegisters, 0, " 7 ");
    CTagItem& big = testing::AddVariable(model, "Big", kTypeDWord, kModbusHoldingRegisters, 0, "70000");
    // Starts at 0, so a 4321 found here later must have come through the script.
    CTagItem& copy = testing::AddVariable(model, "Copy", kTypeWord, kModbusHoldingRegisters, 0, "0");
    auto script = std::make_unique<CScriptItem>();
    script->JSName = "Follow";
    script->Interval = 100;
    script->Script = "MoveValue(\"Field.Line.Pump.Level\", \"Copy\");";
    model.Scripts().AddItem(std::move(script));
    doc.ClearTagHandles();
    // Has to run before the addresses are used: the assertions below and the master's requests
    // take ModbusAddr from the tags as linking left it.
    doc.LinkModbusRegisters();
    ASSERT_EQ(level.ModbusType, kModbusHoldingRegisters);
    ASSERT_EQ(level.ModbusAddr, 5);

    testing::TempFolder folder;
    ASSERT_TRUE(doc.OnSaveDocument(folder / "tool.zvp"));
    ASSERT_EQ(doc.GetLinkResult(), 1);
    CRunTimeProcess runtime;
    // The runtime gets the bytes of the saved file, so what it serves has passed through the
    // tool's saving.
    runtime.WriteProject(folder.Read("tool.zvp"));
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    CModbusMaster master(model.Servers.Port);
    ASSERT_TRUE(master.Connect());

    EXPECT_TRUE(master.WaitForRegisters(counter.ModbusAddr, {7})) << runtime.Output();
    // The low word comes first: 70000 & 0xFFFF = 4464, then 70000 >> 16 = 1.
    EXPECT_TRUE(master.WaitForRegisters(big.ModbusAddr, {kBig & 0xFFFF, kBig >> 16}));
    EXPECT_TRUE(master.WaitForRegisters(copy.ModbusAddr, {4321})) << runtime.Output();

    // A master's write to the device tag's register reaches the device.
    ASSERT_TRUE(master.WriteRegisters(level.ModbusAddr, {99}));
    // The write reaches the device some time after the master has its answer, hence the wait. The
    // peer counts from 0, so register 4 here is the tag's address "5".
    EXPECT_TRUE(velmora::testing::WaitUntil([&] { return field.Holding(kDeviceRegister) == 99; }, 10s));
    // Copy changes only when the script has moved the new value of Level once more.
    EXPECT_TRUE(master.WaitForRegisters(copy.ModbusAddr, {99}));
}

// The scaled value of a tag as the runtime serves it to an XML-DA Read.
std::string ServedValue(int webPort, const std::string& itemName) {
    // The name goes into the request as it is, so it must not contain characters that XML
    // reserves.
    const std::string read = "<Read><Options/><ItemList><Items ItemName=\"" + itemName + "\"/></ItemList></Read>";
    const www::test::HttpReply reply = www::test::RawExchange(
        webPort, www::test::PostRequest("/soap", www::test::Envelope(read), www::test::SoapActionHeader("Read")));
    pugi::xml_document document;
    document.load_string(reply.body.c_str());
    const pugi::xml_node item = document.select_node("//RItemList/Items").node();
    // A reply without an item ends here too: pugixml answers empty text for missing nodes and
    // attributes. The empty result lets the caller simply ask again.
    if (std::string_view(item.child("Quality").attribute("QualityField").value()) != "good") return {};
    return item.child_value("Value");
}

// Scaling values that six significant digits would change keep every digit
// through the tool's opening and saving, and the runtime scales with them.
TEST(ToolAndRunTime, ScalingValuesKeepTheirDigitsThroughOpeningAndSaving) {
    // Fits the tag's unsigned 16-bit word, whose largest value is 65535.
    constexpr uint16_t kRaw = 50000;
    drivers::testing::CLibmodbusTcpServer field;
    ASSERT_TRUE(field.Start());
    field.SetHolding(kDeviceRegister, kRaw);

    testing::ProtocolFolder shipped;
    // Three of these values have more than six significant digits. Cut to six, 0.0001234567
    // becomes 0.000123457, 16777215 becomes 1.67772e+07 and 123456.789 becomes 123457.
    CTagScaling scaling;
    scaling.Bias = 0.0001234567;
    scaling.MinRawRange = 0;
    scaling.MaxRawRange = 16777215;
    scaling.MinEngRange = -0.1;
    scaling.MaxEngRange = 123456.789;
    testing::TempFolder folder;
    {
        // This document ends with the block, so the reopened one can know the scaling only from
        // the file.
        CDoc doc(CDoc::Services{});
        CProjectModel& model = doc.Model();
        model.Servers.Port = velmora::testing::PickFreePort();
        CDeviceNode& pump = AddFieldPump(model, field.Port());
        const int holding = pump.GetDriver()->FindRegisterByName("Holding Register")->RegID;
        CTagItem& level = testing::AddTag(pump, "Level", holding, "5", kTypeWord, kModbusHoldingRegisters, 0);
        level.EnableScaling = 1;
        level.Scaling = scaling;
        doc.ClearTagHandles();
        doc.LinkModbusRegisters();
        ASSERT_TRUE(doc.OnSaveDocument(folder / "first.zvp"));
    }
    CDoc reopened(CDoc::Services{});
    ASSERT_TRUE(reopened.OnOpenDocument(folder / "first.zvp"));
    // The second file is written from what was read out of the first, so digits lost in either
    // opening or saving show in it.
    ASSERT_TRUE(reopened.OnSaveDocument(folder / "second.zvp"));
    const std::string saved = folder.Read("second.zvp");
    // Compares the exact text, so a longer spelling of the same number, with trailing digits from
    // the binary value, fails as well.
    for (const char* text : {"Bias=\"0.0001234567\"", "MinEngRange=\"-0.1\"", "MaxRawRange=\"16777215\"",
                             "MaxEngRange=\"123456.789\""}) {
        EXPECT_NE(saved.find(text), std::string::npos) << text << " in\n" << saved;
    }

    CRunTimeProcess runtime;
    runtime.SetRunTimeSetting("WebServer", "BindAddress", "127.0.0.1");
    runtime.WriteProject(saved);
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    const std::string expected = FormatFixed(scaling.ToEngineering(kRaw), 6);
    // Makes sure the test can fail: the values cut to six digits must give another text at this
    // raw value, or a match further down would prove nothing.
    ASSERT_NE(expected, FormatFixed(CTagScaling{0.000123457, -0.1, 123457, 0, 1.67772e+07}.ToEngineering(kRaw), 6))
        << "six significant digits would show";
    // Lives outside the lambda so that the failure message can show the last answer received.
    std::string served;
    EXPECT_TRUE(velmora::testing::WaitUntil(
        [&] { return (served = ServedValue(runtime.WebPort(), "Field.Line.Pump.Level")) == expected; }, 10s))
        << served << " instead of " << expected << "\n" << runtime.Output();
}

}  // namespace
}  // namespace velmora::tool
