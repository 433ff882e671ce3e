/*
 * Tests the serial port check and the linking that gives tags and variables their Modbus
 * addresses. The tests build a small project in the model of a document without services, call the
 * document, and compare the addresses, the registry's entries and the logged events. Linking is
 * run as a pair of calls, ClearTagHandles and then LinkModbusRegisters, so that old claims do not
 * occupy the addresses being handed out.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/doc.h"
#include "support/beep_count.h"
#include "support/event_capture.h"
#include "support/project_builder.h"
#include "support/protocol_folder.h"
#include "tag/tag_item.h"
#include "temp_config_home.h"

namespace velmora::tool {
namespace {

using namespace testing;

class DocLinksTest : public ::testing::Test {
protected:
    DocLinksTest() : doc(CDoc::Services{}) {}

    // The cast is unchecked, so the driver passed in must be one whose channels are serial ports.
    CSerialPortChannel& SerialChannel(CDriverNode& driver, const std::string& name, int port) {
        auto& channel = static_cast<CSerialPortChannel&>(AddChannel(driver, name));
        channel.Port = port;
        return channel;
    }

    velmora::testing::TempConfigHome profile;
    ProtocolFolder shipped;
    CDoc doc;
    // These references point into `doc`, so they have to be declared after it.
    CProjectModel& model = doc.Model();
    CModbusRegistry& registry = model.Registry();
};

TEST_F(DocLinksTest, OnlyComOneToFourPass) {
    CDriverNode& serial = AddDriver(model, "S", "serialframe");
    SerialChannel(serial, "A", 3);
    EventCapture events;
    BeepCount beeps;
    EXPECT_TRUE(doc.CheckComPorts());
    EXPECT_EQ(beeps.Count(), 0);
    // Port 3 passed above, and 4 is reported as beyond COM4, so the highest stored value that
    // passes is 3.
    SerialChannel(serial, "B", 4);
    // Both entries carry a second value above the limit, 7 and 9, but they differ in the first, 1
    // against 0, and a single server line is expected.
    model.Servers.Rtu[1] = CRtuServerSettings{1, 7, 5, 1, 0, 0};
    model.Servers.Rtu[2] = CRtuServerSettings{0, 9, 5, 1, 0, 0};
    EXPECT_FALSE(doc.CheckComPorts());
    EXPECT_EQ(events.Texts(), (std::vector<std::string>{"'S.B' port  is more than COM4", "ModbusRTU Server is more than COM4"}));
    EXPECT_EQ(beeps.Count(), 1) << "one beep for the whole check";
    EXPECT_EQ(doc.FindSerialChannelByPort(4)->Name, "B");
    EXPECT_EQ(doc.FindSerialChannelByPort(5), nullptr);
}

TEST_F(DocLinksTest, LinkingPlacesTagsByTheirAddressAndPacksVariablesWidestFirst) {
    CDriverNode& driver = AddDriver(model, "D1", "netframe");
    CChannelNode& channel = AddChannel(driver, "C1");
    CDeviceNode& device = AddDevice(channel, "Dev1", 1);
    CDeviceNode& second = AddDevice(channel, "Dev2", 2);
    struct TagCase {
        const char* name;
        int registerId;
        const char* address;
        int modbusType;
        int modbusAddr;
    };
    // Each case pairs a register id and address text with the type and address expected after
    // linking. The hexadecimal 0X10 is 16 and ends at 17, while decimal 7 stays 7; "40.3" keeps
    // the part before the dot, and "1.2.3" gets 0, meaning no place.
    const TagCase tagCases[] = {
        {"Hex", 3, "0X10", kModbusHoldingRegisters, 17}, {"Bit", 0, "40.3", kModbusCoils, 40},
        {"Multiple", 4, "7", kModbusHoldingRegisters, 7}, {"CoilWrite", 5, "8", kModbusHoldingRegisters, 8},
        {"Coils15", 6, "9", kModbusCoils, 9},           {"Pieces", 2, "1.2.3", kModbusInputRegisters, 0},
    };
    // The starting type and address, inputs at 500, match none of the expected results, so a tag
    // that linking skipped would be noticed.
    for (const TagCase& c : tagCases) AddTag(device, c.name, c.registerId, c.address, kTypeWord, kModbusInputs, 500);
    CTagItem& word = AddVariable(model, "Word", kTypeWord, kModbusHoldingRegisters, 50);
    CTagItem& dword = AddVariable(model, "DWord", kTypeDWord, kModbusHoldingRegisters, 60);
    CTagItem& dbl = AddVariable(model, "Double", kTypeDouble, kModbusHoldingRegisters, 70);
    CTagItem& coil = AddVariable(model, "Coil", kTypeBoolean, kModbusCoils, 80);
    CTagItem& text = AddVariable(model, "Text", kTypeString, kModbusHoldingRegisters, 90);
    device.EnsureCommStatusTag();
    second.EnsureCommStatusTag();

    doc.ClearTagHandles();
    for (int area = 0; area < CModbusRegistry::kAreaCount; ++area) {
        // A highest address of 0 means the area is empty, for both units and before anything is
        // linked.
        EXPECT_EQ(registry.GetHighestAddress(device.GetUnit(), area), 0) << area;
        EXPECT_EQ(registry.GetHighestAddress(second.GetUnit(), area), 0) << area;
    }
    doc.LinkModbusRegisters();

    for (const TagCase& c : tagCases) {
        const CTagItem* tag = device.FindTagByName(c.name);
        EXPECT_EQ(tag->ModbusType, c.modbusType) << c.name;
        EXPECT_EQ(tag->ModbusAddr, c.modbusAddr) << c.name;
        // Tags left at address 0 are not looked up, as they hold no register.
        if (c.modbusAddr > 0) {
            EXPECT_EQ(registry.GetTag(device.GetUnit(), c.modbusType, c.modbusAddr), tag) << c.name;
        }
    }
    // Station 1 holds the device's holding registers 7, 8 and 17 as well.
    EXPECT_EQ(dword.ModbusAddr, 1);
    // The double word takes registers 1 and 2, and the double the next four, 3 to 6. The word
    // would follow at 7, but 7 and 8 belong to the device, so it lands on 9.
    EXPECT_EQ(dbl.ModbusAddr, 3);
    EXPECT_EQ(word.ModbusAddr, 9);
    // Coils are numbered apart from holding registers, so 1 is free here although the double word
    // has holding register 1.
    EXPECT_EQ(coil.ModbusAddr, 1);
    // The text variable keeps the address it was given; it is not packed with the numbers.
    EXPECT_EQ(text.ModbusAddr, 90);
    EXPECT_EQ(device.GetStatusTag()->ModbusAddr, 1);
    // Two status tags can share address 1 because each device is a unit of its own.
    EXPECT_EQ(second.GetStatusTag()->ModbusAddr, 1);
}

TEST_F(DocLinksTest, AWordAndADWordVariableEndAtThreeAndOne) {
    // The word starts in front of the double word, so the expected order comes from width and not
    // from the old addresses: D takes 1 and 2, and W moves from 1 to 3.
    CTagItem& word = AddVariable(model, "W", kTypeWord, kModbusHoldingRegisters, 1);
    CTagItem& dword = AddVariable(model, "D", kTypeDWord, kModbusHoldingRegisters, 5);
    EventCapture events;
    doc.ClearTagHandles();
    doc.LinkModbusRegisters();
    EXPECT_EQ(dword.ModbusAddr, 1);
    EXPECT_EQ(word.ModbusAddr, 3);
    EXPECT_EQ(events.Texts(), (std::vector<std::string>{"'D'modbus register type 4X(Holding Register) address adjust to 1.",
                                                        "'W'modbus register type 4X(Holding Register) address adjust to 3."}));
    // Sorted again, nothing moves and nothing is logged.
    doc.ClearTagHandles();
    doc.LinkModbusRegisters();
    EXPECT_EQ(word.ModbusAddr, 3);
    // The two lines read above are not returned again, so an empty result covers the second
    // linking alone.
    EXPECT_TRUE(events.Texts().empty());
}

TEST_F(DocLinksTest, ReleasingAVariableUsesTheUnitWhereItWasClaimed) {
    CDriverNode& driver = AddDriver(model, "D1", "netframe");
    AddDevice(AddChannel(driver, "C1"), "Dev1", 1);
    CTagItem& lone = AddVariable(model, "Lone", kTypeWord, kModbusHoldingRegisters, 5);
    lone.ModbusID = 5;  // no device serves station 5
    // The station was changed directly, while the claim still sits in the unit of the old one.
    // Releasing must clear it there, and the conflict check then claims address 5 in the unit of
    // station 5.
    lone.ReleaseModbusAddress();
    lone.CheckModbusConflicts();
    const UnitId station5 = registry.UnitOfStation(5);
    ASSERT_EQ(registry.GetTag(station5, kModbusHoldingRegisters, 5), &lone);
    // Clearing has to reach station 5 as well, a unit that walking the project's devices would not
    // find.
    doc.ClearTagHandles();
    EXPECT_EQ(registry.GetTag(station5, kModbusHoldingRegisters, 5), nullptr);
}

}  // namespace
}  // namespace velmora::tool
