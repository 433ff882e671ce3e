/*
 * Checks how a driver's XML description becomes its plug-in type, channel defaults and list of
 * register kinds. A test writes p.xml into a temporary folder that ProtocolFolder puts in use,
 * sets PluginName on a driver and calls LoadProtocol, which finds the file by that name. The
 * helpers for flag texts and for file titles are tested on their own first. Descriptions that
 * cannot be used, and names that point outside the folder, must leave the driver at its defaults.
 */
#include "protocol/protocol_description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodes/driver_node.h"
#include "nodes/project_model.h"
#include "support/protocol_folder.h"
#include "support/temp_folder.h"

namespace velmora::tool {
namespace {

using testing::ProtocolFolder;
using testing::TempFolder;

TEST(ParseTrueText, SetsTheFlagAndAnswersWhetherThereWasText) {
    struct Case {
        const char* text;
        int flag;
        bool answer;
    };
    // The whole text is compared without regard to case, so "TRUE " with its trailing blank gives
    // 0. The answer tells whether there was text, not whether it was true: "FALSE" answers true
    // with flag 0.
    for (const Case& c : {Case{"TRUE", 1, true}, Case{"true", 1, true}, Case{"TrUe", 1, true}, Case{"FALSE", 0, true},
                          Case{"1", 0, true}, Case{"TRUE ", 0, true}, Case{"", 0, false}}) {
        // Starting from 7 shows that the flag is written even for an empty text, where it becomes
        // 0 instead of keeping its old value.
        int flag = 7;
        EXPECT_EQ(ParseTrueText(c.text, flag), c.answer) << c.text;
        EXPECT_EQ(flag, c.flag) << c.text;
    }
}

TEST(IsPlainFileTitle, RefusesAnythingThatCouldLeaveTheFolder) {
    for (const char* name : {"netmbap", "my driver", "a.b", "x-1"}) EXPECT_TRUE(IsPlainFileTitle(name)) << name;
    // A single dot inside a name is fine, as in "a.b", but two in a row are refused even in the
    // middle. Backslashes are refused as well as slashes, and so is a line break.
    for (const char* name : {"", ".", "..", "../netmbap", "a/b", "/etc/passwd", "a\\b", "..\\x", "a..b", "a\nb"})
        EXPECT_FALSE(IsPlainFileTitle(name)) << name;
}

// The folder is declared before the object that takes its path, and the model comes last, so it is
// destroyed while the folder is still there.
class ProtocolTest : public ::testing::Test {
protected:
    ProtocolTest() : use(folder.Path()) {}

    // A driver of plug-in "p" whose description has these PLC attributes and body.
    CDriverNode& Driver(const std::string& plcAttributes, const std::string& body = "") {
        // Each call overwrites p.xml, so a later LoadProtocol on an earlier driver would read the
        // newer text. The attributes go in as they are and must already be quoted XML.
        folder.Write("p.xml", "<?xml version=\"1.0\"?><PLC " + plcAttributes + ">" + body + "</PLC>");
        auto driver = std::make_unique<CDriverNode>(model);
        driver->PluginName = "p";
        driver->LoadProtocol();
        // The reference is taken before the pointer is moved into the model; the driver itself
        // stays where it is, so the reference remains good.
        CDriverNode& made = *driver;
        model.AddDriver(std::move(driver));
        return made;
    }

    TempFolder folder;
    ProtocolFolder use;
    CProjectModel model;
};

TEST_F(ProtocolTest, NetworkDescriptionSetsTheChannelDefaults) {
    const CDriverNode& driver = Driver(R"(DriverType="NetWork" IP="10.0.0.7" Port="1502" TimeOuts="300")");
    EXPECT_EQ(driver.PluginType, kPluginNetwork);
    EXPECT_EQ(driver.Defaults.IP, "10.0.0.7");
    EXPECT_EQ(driver.Defaults.Port, 1502);
    EXPECT_EQ(driver.Defaults.TimeOut, 300);
    EXPECT_TRUE(driver.Registers().empty());
}

TEST_F(ProtocolTest, SerialLineValuesMapToListIndexes) {
    struct Case {
        const char* attributes;
        int baudIndex;
        int dataBitsIndex;
        int stopIndex;
    };
    // What is stored is a position in a list, not the value: 300 is at 0 and 19200 at 6. Values
    // that do not fit still give a usable index: 14400 and 76800 both give 5, and 9 data bits give
    // 1, the same as a missing DataBit. Stop bits 1 and 2 share index 1.
    for (const Case& c : {Case{R"(BaudRate="19200" DataBit="7" StopBit="0")", 6, 0, 0},
                          Case{R"(BaudRate="115200" DataBit="8" StopBit="2")", 10, 1, 1},
                          Case{R"(BaudRate="14400" DataBit="9" StopBit="1")", 5, 1, 1},
                          Case{R"(BaudRate="76800")", 5, 1, 0}, Case{R"(BaudRate="300")", 0, 1, 0}}) {
        const CDriverNode& driver = Driver(std::string(R"(DriverType="serialport" Parity="2" FlowCtrl="1" )") + c.attributes);
        EXPECT_EQ(driver.PluginType, kPluginSerial) << c.attributes;
        EXPECT_EQ(driver.Defaults.BaudIndex, c.baudIndex) << c.attributes;
        EXPECT_EQ(driver.Defaults.DataBitsIndex, c.dataBitsIndex) << c.attributes;
        EXPECT_EQ(driver.Defaults.StopIndex, c.stopIndex) << c.attributes;
        EXPECT_EQ(driver.Defaults.Parity, 2);
        EXPECT_EQ(driver.Defaults.Flow, 1);
    }
}

TEST_F(ProtocolTest, RegisterKindsKeepFileOrderAndAreReplacedOnEveryRead) {
    CDriverNode& driver = Driver(R"(DriverType="NetWork")",
                                 R"(<Regs StationID="3" ShowSwap="true" IntervalDelay="40" WriteDelay="60" )"
                                 R"(AnalaogAdjacent="4" AnalaogMax="30" BinaryAdjacent="5" BinaryMax="80">)"
                                 R"(<Reg RegName="Holding" RegID="3" IsDigital="FALSE" Writable="TRUE" Description="h"/>)"
                                 R"(<Reg RegName="Coil" RegID="0" IsDigital="TRUE" Writable="TRUE"/>)"
                                 R"(<Reg RegName="holding" RegID="9" IsDigital="TRUE"/></Regs>)");
    // The helper has already loaded the description once. The second load must replace the kinds,
    // leaving three and not six.
    driver.LoadProtocol();
    ASSERT_EQ(driver.Registers().size(), 3u);
    // Two kinds match when case is ignored, with identifiers 3 and 9. The first in file order
    // wins, so the order must be kept.
    EXPECT_EQ(driver.FindRegisterByName("HOLDING")->RegID, 3);
    EXPECT_EQ(driver.FindRegisterById(0)->RegName, "Coil");
    EXPECT_EQ(driver.FindRegisterById(0)->IsDigital, 1);
    EXPECT_EQ(driver.FindRegisterById(3)->Writable, 1);
    EXPECT_EQ(driver.FindRegisterById(3)->Description, "h");
    // This kind has no Writable attribute, which reads as 0.
    EXPECT_EQ(driver.FindRegisterById(9)->Writable, 0);
    EXPECT_EQ(driver.FindRegisterById(4), nullptr);
    EXPECT_EQ(driver.Defaults.StationID, "3");
    EXPECT_EQ(driver.Defaults.ShowSwap, 1);
    EXPECT_EQ(driver.Defaults.IntervalDelay, 40);
    EXPECT_EQ(driver.Defaults.WriteDelay, 60);
    // The analogue attributes, in the spelling used above, fill the word spans, and the binary
    // ones fill the bit spans.
    EXPECT_EQ(driver.Defaults.WordAdjacentSpan, 4);
    EXPECT_EQ(driver.Defaults.WordMaxSpan, 30);
    EXPECT_EQ(driver.Defaults.BitAdjacentSpan, 5);
    EXPECT_EQ(driver.Defaults.BitMaxSpan, 80);
}

TEST_F(ProtocolTest, UnreadableOrUnknownDescriptionsKeepTheDefaults) {
    const CProtocolDefaults defaults;
    // The last text is well formed, but its driver type is unknown. Its IP must then be ignored
    // too, not just the type.
    for (const char* file : {"", "not xml at all <", "<Other/>", R"(<PLC DriverType="Fieldbus" IP="1.2.3.4"/>)"}) {
        folder.Write("p.xml", file);
        CDriverNode driver(model);
        driver.PluginName = std::string("p");
        driver.LoadProtocol();
        EXPECT_EQ(driver.PluginType, kPluginUnknown) << file;
        EXPECT_EQ(driver.Defaults.IP, defaults.IP) << file;
        EXPECT_EQ(driver.Defaults.BaudIndex, defaults.BaudIndex) << file;
        EXPECT_TRUE(driver.Registers().empty()) << file;
    }
}

TEST_F(ProtocolTest, PluginNamesOutsideTheFolderAreNotRead) {
    // The description is a good one, and "./p" and "sub/q" lead to files that exist. Their drivers
    // stay unknown because the name is refused, not because the file is missing.
    folder.Write("p.xml", R"(<PLC DriverType="NetWork"><Regs><Reg RegName="R" RegID="1"/></Regs></PLC>)");
    std::filesystem::create_directory(folder / "sub");
    folder.Write("sub/q.xml", R"(<PLC DriverType="NetWork"/>)");
    for (const char* name : {"../p", "sub/q", "./p", "sub\\q"}) {
        CDriverNode driver(model);
        driver.PluginName = name;
        driver.LoadProtocol();
        EXPECT_EQ(driver.PluginType, kPluginUnknown) << name;
        EXPECT_TRUE(driver.Registers().empty()) << name;
    }
}

TEST_F(ProtocolTest, ListsTheDescriptionsOfTheFolder) {
    folder.Write("b.xml", "<PLC/>");
    folder.Write("a.xml", "<PLC/>");
    folder.Write("notes.txt", "x");
    // The names come back sorted and without their extension, although b was written first, and
    // the text file is left out.
    EXPECT_EQ(ListProtocolNames(), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace velmora::tool
