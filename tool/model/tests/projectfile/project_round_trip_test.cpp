// A hand-made project file read, checked and written back.
#include <gtest/gtest.h>

#include <string>

#include "common/profile_store.h"
#include "common/xml_document.h"
#include "document/register_usage.h"
#include "nodes/project_model.h"
#include "projectfile/project_file.h"
#include "support/beep_count.h"
#include "support/event_capture.h"
#include "support/project_builder.h"
#include "support/protocol_folder.h"
#include "support/temp_folder.h"
#include "temp_config_home.h"

namespace velmora::tool {
namespace {

using testing::TempFolder;

const std::filesystem::path kFixtures = PROJECT_FIXTURES;

// Object identifiers differ from run to run.
std::string WithoutIds(std::string text) {
    // The blank before ID keeps names that merely end in ID, such as ItemID, from matching.
    const std::string key = " ID=\"";
    // Going on from at + 1 steps past the match just handled, which still holds the key after its
    // digits are replaced; searching from at would find it again without end.
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const std::size_t digits = at + key.size();
        // Everything up to the closing quote becomes one mark, so ID="7" and ID="1234" both turn
        // into ID="#" and identifiers of different length compare equal.
        text.replace(digits, text.find('"', digits) - digits, 1, '#');
    }
    return text;
}

// Loads the same hand-made project afresh for each test. The order of the members matters: the
// temporary profile and the protocol folder are set up before the model and before the
// constructor's body, which writes to the profile and loads the project, and they outlive the
// model on the way out.
class RoundTripTest : public ::testing::Test {
protected:
    RoundTripTest() {
        WriteRegString(kToolCompany, kToolApplication, "Adapter", "IP", "10.9.8.7");
        CXmlDocument doc;
        std::string error;
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow. A failed parse is therefore reported, but the load below still runs.
        EXPECT_TRUE(ParseProjectFile(kFixtures / "handmade.zvp", doc, error)) << error;
        LoadProjectXml(model, doc);
    }

    // These shortcuts rely on the order of nodes in the fixture. The two devices stand on one
    // channel, and their names differ in letter case alone.
    CDriverNode& Plant() { return *model.Drivers().GetAt(0); }
    CDeviceNode& Pump() { return *Plant().Channels().GetAt(0)->Devices().GetAt(0); }
    CDeviceNode& LowerPump() { return *Plant().Channels().GetAt(0)->Devices().GetAt(1); }

    velmora::testing::TempConfigHome profile;
    testing::ProtocolFolder shipped;
    CProjectModel model;
};

TEST_F(RoundTripTest, ReadsTheTreeAsTheFileHasIt) {
    EXPECT_EQ(model.Settings.Version, 0);
    // This is the address that the constructor wrote to the profile.
    EXPECT_EQ(model.Settings.GatewayIP, "10.9.8.7");
    EXPECT_EQ(model.Servers.Rtu[1].EnablePort, 1);
    EXPECT_EQ(model.Servers.Rtu[1].ComPort, 0);
    EXPECT_EQ(model.Servers.Rtu[1].BaudRate, 7);
    EXPECT_EQ(model.Servers.Rtu[2].StopBits, 2);

    ASSERT_EQ(model.Drivers().GetCount(), 2u);
    EXPECT_EQ(model.Drivers().GetAt(1)->PluginType, 0);
    EXPECT_TRUE(model.Drivers().GetAt(1)->Channels().IsEmpty());

    const CTagItem* speed = Pump().FindTagByName("Speed");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->SubAddress, 8u);
    EXPECT_EQ(speed->RegisterName, "Holding Register");
    EXPECT_EQ(speed->Writable, 1);
    EXPECT_EQ(speed->Digital, 0);
    EXPECT_EQ(Pump().Tags().GetAt(0), speed);  // sorted by register kind, not file order
    const CTagItem* timer = Pump().FindTagByName("Timer");
    EXPECT_EQ(timer->RegisterName, "Timer");
    EXPECT_EQ(timer->Writable, 1);
    EXPECT_EQ(timer->Scaling.MaxEngRange, 1000);

    EXPECT_EQ(Pump().Groups().GetCount(), 1u);
    EXPECT_TRUE(LowerPump().Groups().IsEmpty());
    // The lookup tells "pump" from "Pump"; one that ignored case would stop at the first device.
    EXPECT_EQ(Plant().Channels().GetAt(0)->FindChild("pump"), &LowerPump());

    EXPECT_EQ(Pump().GetStatusTag()->Digital, 0);
    EXPECT_EQ(Pump().GetStatusTag()->Description, "");
    EXPECT_EQ(LowerPump().GetStatusTag(), nullptr);

    const CTagList& variables = model.Variables().Tags();
    ASSERT_EQ(variables.GetCount(), 3u);
    EXPECT_EQ(variables.GetAt(0)->Name, "Plant.Level");
    EXPECT_EQ(variables.GetAt(0)->ModbusID, 1);
    EXPECT_EQ(variables.GetAt(1)->Name, "Ünï & \"x\"");
    EXPECT_EQ(variables.GetAt(2)->EnableScaling, 1);
    EXPECT_EQ(variables.GetAt(2)->Scaling.Bias, 2);
    EXPECT_EQ(model.GetTagCount(), 1 + 2 + 1 + 1 + 3);
}

TEST_F(RoundTripTest, TagsAndVariablesHoldTheirAddressesFromTheStart) {
    CModbusRegistry& registry = model.Registry();
    // One unit serves both devices and the variable at 210, so they share its addresses. Coils,
    // input registers and holding registers are separate areas: address 1 holds Run as a coil and
    // Flow as an input register without a clash.
    const UnitId station2 = Pump().GetUnit();
    EXPECT_EQ(registry.GetTag(station2, kModbusHoldingRegisters, 5), Pump().FindTagByName("Speed"));
    EXPECT_EQ(registry.GetTag(station2, kModbusCoils, 1), Pump().Groups().GetAt(0)->FindTagByName("Run"));
    EXPECT_EQ(registry.GetTag(station2, kModbusInputRegisters, 1), LowerPump().FindTagByName("Flow"));
    EXPECT_EQ(registry.GetTag(station2, kModbusHoldingRegisters, 210), model.Variables().Tags().GetAt(1));
    EXPECT_EQ(registry.GetTag(registry.UnitOfStation(1), kModbusHoldingRegisters, 200), model.Variables().Tags().GetAt(0));

    // A tag placed on a variable's address by the file is found by the first check.
    testing::EventCapture events;
    testing::BeepCount beeps;
    // The check has to pass without a beep first, so that the failure and the single beep below
    // can come from the added tag alone.
    EXPECT_TRUE(ReportRegisterUsage(model));
    EXPECT_EQ(beeps.Count(), 0);
    // Speed already holds register 5. The new tag keeps that address and the check reports the
    // pair, naming the added tag first.
    testing::AddTag(Pump(), "Clash", 3, "99", kTypeWord, kModbusHoldingRegisters, 5);
    EXPECT_FALSE(ReportRegisterUsage(model));
    EXPECT_EQ(beeps.Count(), 1) << "a failed check beeps";
    bool duplicate = false;
    for (const std::string& text : events.Texts())
        duplicate |= text == "Between Plant.Line.Pump.Clash with Plant.Line.Pump.Speed modbus register address 5 is duplicate!";
    EXPECT_TRUE(duplicate);
}

TEST_F(RoundTripTest, WritesTheFileBackInTheCurrentForm) {
    // The check runs before the bytes are made because it works out block sizes that the
    // comparison with the saved fixture depends on.
    EXPECT_TRUE(ReportRegisterUsage(model));
    // A block reaches ten past the last register in use. The variable at 210 belongs to the same
    // station as the pump, so 210 + 10 = 220.
    EXPECT_EQ(Pump().AO, 220);
    EXPECT_EQ(model.Settings.SaveHistory, 1);
    const std::string saved = ProjectFileBytes(model);
    EXPECT_EQ(WithoutIds(saved), TempFolder::ReadFile(kFixtures / "handmade_saved.zvp"));

    // Read again and written again, the file stays the same, except that a
    // status tag read from a file has no flag or description of its own, and
    // the status tag made at the first save now counts in the input block.
    CXmlDocument doc;
    // The first three bytes are the UTF-8 byte order mark, which is cut off before the text is
    // handed to the document.
    ASSERT_TRUE(doc.SetText(saved.substr(3)));
    CProjectModel again;
    LoadProjectXml(again, doc);
    EXPECT_TRUE(ReportRegisterUsage(again));
    const std::string made = R"(Digital="1" Description="Device Communication Status")";
    std::string expected = WithoutIds(saved);
    // Without this stop, a missing text would pass npos to replace, which throws.
    ASSERT_NE(expected.find(made), std::string::npos);
    expected.replace(expected.find(made), made.size(), R"(Digital="0" Description="")");
    // Both texts are seven characters long, so the replacement keeps the length. The search may
    // resume at the same position because the new text no longer matches. With the margin of ten,
    // 14 stands for a last input of 4, and the added status tag makes it 5.
    for (std::size_t at = expected.find("BI=\"14\""); at != std::string::npos; at = expected.find("BI=\"14\"", at))
        expected.replace(at, 7, "BI=\"15\"");
    EXPECT_EQ(WithoutIds(ProjectFileBytes(again)), expected);
}

}  // namespace
}  // namespace velmora::tool
