/*
 * Checks how tags get Modbus addresses in a shared registry, and how clashes are found before a
 * project is saved. There are two ways in: placing or registering a tag moves it on to a free
 * address and logs the move, while CheckModbusConflicts leaves the address as it is, enters the
 * tag if the cell is free and reports what stands in the way. CRegisterCheck runs over the tags of
 * a device, sizes its register blocks and gathers the outcome. The registry stores tag identifiers
 * by unit, register type and address, and a tag gives up its own cell when it is destroyed.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "registry/modbus_registry.h"
#include "registry/register_check.h"
#include "support/event_capture.h"
#include "support/fake_tag_owner.h"
#include "tag/tag_item.h"

namespace velmora::tool {
namespace {

using testing::EventCapture;
using testing::FakeTagOwner;

// Fills in the fields without touching the registry. It returns the same tag, so that a claim can
// be chained to the call.
CTagItem& Describe(CTagItem& tag, ITagOwner& owner, const std::string& name, int dataType, int modbusAddr,
                   int modbusType = kModbusHoldingRegisters) {
    tag.SetOwner(&owner);
    tag.Name = name;
    tag.DataType = dataType;
    tag.ModbusType = modbusType;
    tag.ModbusAddr = modbusAddr;
    return tag;
}

class AddressClaimTest : public ::testing::Test {
protected:
    AddressClaimTest() : device(registry, "D1.C1.Dev1.", 1), variables(registry) {}

    CTagItem& NewTag(const std::string& name, int dataType, int modbusAddr, int modbusType = kModbusHoldingRegisters,
                     ITagOwner* owner = nullptr) {
        // Without an owner given, the tag belongs to the device on station 1.
        return Describe(m_tags.emplace_back(), owner ? *owner : device, name, dataType, modbusAddr, modbusType);
    }
    // A tag already entered in the registry at its address.
    CTagItem& Registered(const std::string& name, int dataType, int modbusAddr, int enableScaling = 0,
                         int modbusType = kModbusHoldingRegisters) {
        CTagItem& tag = NewTag(name, dataType, modbusAddr, modbusType);
        tag.EnableScaling = enableScaling;
        // The identifier is written straight into the cell, so the setup neither moves the tag nor
        // logs anything.
        EXPECT_TRUE(registry.SetTagHandle(device.GetUnit(), tag.ModbusType, modbusAddr, tag.Id()));
        return tag;
    }
    const CTagItem* At(int address, int modbusType = kModbusHoldingRegisters) const {
        return registry.GetTag(device.GetUnit(), modbusType, address);
    }

    CModbusRegistry registry;
    FakeTagOwner device;
    FakeTagOwner variables;
    EventCapture events;

private:
    // A deque keeps references to its elements valid as it grows, and tests hold several at once.
    // Being declared last, it is destroyed first, while the registry and owners that the tags use
    // on release still exist.
    std::deque<CTagItem> m_tags;
};

TEST_F(AddressClaimTest, ASecondWordPlacedOnATakenAddressMoves) {
    Registered("T1", kTypeWord, 10);
    CTagItem& second = NewTag("T2", kTypeWord, 10);
    second.PlaceModbusAddress();
    EXPECT_EQ(second.ModbusAddr, 11);
    EXPECT_EQ(At(11), &second);
    const std::vector<EventLine> lines = events.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "'D1.C1.Dev1.T2'modbus register type 4X(Holding Register) address adjust to 11.");
    EXPECT_EQ(lines[0].level, kEventInfo) << "a move is information, not an error";
}

TEST_F(AddressClaimTest, ClaimsSkipRegisteredAndCoveredRegisters) {
    // The fields named "below" describe the tag already registered, which may also lie at the
    // start or inside the wanted range. The claim asks for start and must end on taken.
    struct ClaimCase {
        const char* name;
        int dataType;
        int belowType;
        int belowAddr;
        int belowScaling;
        int start;
        int taken;
    };
    // Widths decide the results: a Word takes one register, a DWord, Long or Float two, a Double
    // four. For a single register, a DWord at 9 covers 9 and 10, so 10 moves to 11. Wider claims
    // follow other rules: a scaled Word below is not counted, and a wide tag below sends the claim
    // on by the claim's own width. With a Double at 20 covering 20 to 23, a Double asking for 21
    // goes to 25, not 24. A start of 70000 becomes 1, which is taken, and so ends on 2.
    const ClaimCase cases[] = {
        {"a DWord below covers the next register", kTypeWord, kTypeDWord, 9, 0, 10, 11},
        {"a Double below covers three registers", kTypeWord, kTypeDouble, 9, 0, 10, 13},
        {"a scaled Word below covers one more", kTypeWord, kTypeWord, 20, 1, 21, 22},
        {"an unscaled Word below covers nothing", kTypeWord, kTypeWord, 20, 0, 21, 21},
        {"a found Double is skipped whole", kTypeWord, kTypeDouble, 30, 0, 30, 34},
        {"a found scaled Short is two wide", kTypeWord, kTypeShort, 30, 1, 30, 32},
        {"a found String is one wide", kTypeWord, kTypeString, 30, 0, 30, 31},
        {"a start of 0 becomes 1", kTypeWord, kTypeWord, 100, 0, 0, 1},
        {"a start beyond 65535 becomes 1", kTypeWord, kTypeWord, 1, 0, 70000, 2},
        {"two registers past a Double", kTypeFloat, kTypeDouble, 6, 0, 5, 10},
        {"a scaled Word covers nothing for two registers", kTypeDWord, kTypeWord, 20, 1, 21, 21},
        {"a DWord below sends two registers on by two", kTypeLong, kTypeDWord, 20, 0, 21, 23},
        {"a Double below sends four registers on by four", kTypeDouble, kTypeDouble, 20, 0, 21, 25},
        {"a Word inside the range", kTypeDouble, kTypeWord, 12, 0, 10, 13},
        {"a DWord inside the range", kTypeDouble, kTypeDWord, 11, 0, 10, 13},
        {"a Double at the range's end", kTypeDouble, kTypeDouble, 13, 0, 10, 17},
        {"a String inside sends the scan one width on", kTypeDouble, kTypeString, 12, 0, 10, 14},
    };
    for (const ClaimCase& c : cases) {
        // A fresh registry for each case keeps earlier claims out of the way. It is declared
        // before the owner and tags, so it outlives them.
        CModbusRegistry localRegistry;
        FakeTagOwner owner(localRegistry, "D.", 1);
        CTagItem below;
        below.DataType = c.belowType;
        below.EnableScaling = c.belowScaling;
        localRegistry.SetTagHandle(owner.GetUnit(), kModbusHoldingRegisters, c.belowAddr, below.Id());
        CTagItem tag;
        Describe(tag, owner, "X", c.dataType, c.start).PlaceModbusAddress();
        EXPECT_EQ(tag.ModbusAddr, c.taken) << c.name;
        EXPECT_EQ(localRegistry.GetTag(owner.GetUnit(), kModbusHoldingRegisters, c.taken), &tag) << c.name;
    }
    events.Texts();
}

TEST_F(AddressClaimTest, CoilsAndInputsTakeOneAddressWhateverTheType) {
    Registered("T1", kTypeBoolean, 5, 0, kModbusCoils);
    CTagItem& number = NewTag("N", kTypeDouble, 5, kModbusCoils);
    // In the coil area a Double takes one address instead of four, so it moves from 5 to 6.
    number.PlaceModbusAddress();
    EXPECT_EQ(number.ModbusAddr, 6);
    EXPECT_EQ(events.Texts(),
              std::vector<std::string>{"'D1.C1.Dev1.N'modbus register type 0X(Coil Status) address adjust to 6."});
}

TEST_F(AddressClaimTest, WiderClaimsNameTheTagByItsOwnName) {
    Registered("D", kTypeDouble, 6);
    CTagItem& tag = NewTag("F", kTypeFloat, 5);
    // The Double covers 6 to 9 and the Float needs two registers, so 5 is too tight and 10 is the
    // first fit. This message has the bare name, while the one for a single address puts the
    // owner's path in front.
    tag.RegisterModbusRange();
    EXPECT_EQ(events.Texts(),
              std::vector<std::string>{"'F'modbus register type 4X(Holding Register) address adjust to 10."});
}

TEST_F(AddressClaimTest, StatusTagIsNamedByItsOwnName) {
    CTagItem& status = NewTag("$.D1.C1.Dev1.CommStatus", kTypeBoolean, 0, kModbusInputs);
    device.statusTag = &status;
    // The name already holds the full path, so no prefix is added. Address 0 becomes 1, and that
    // change is logged like other moves.
    status.RegisterModbusAddress();
    EXPECT_EQ(status.ModbusAddr, 1);
    EXPECT_EQ(events.Texts(), std::vector<std::string>{
                                  "'$.D1.C1.Dev1.CommStatus'modbus register type 1X(Input Status) address adjust to 1."});
}

TEST_F(AddressClaimTest, TypesWithoutRegistersAreNotPlaced) {
    for (int type : {kTypeNone, kTypeString, kTypeTime}) {
        CTagItem& tag = NewTag("S", type, 30);
        // For these types the call does nothing: the cell stays empty, the address is kept and no
        // message appears. A String gets its cell through the conflict check instead.
        tag.RegisterModbusRange();
        EXPECT_EQ(At(30), nullptr) << type;
        EXPECT_EQ(tag.ModbusAddr, 30);
    }
    EXPECT_TRUE(events.Texts().empty());
}

TEST_F(AddressClaimTest, AnUnchangedAddressIsNotLogged) {
    CTagItem& tag = NewTag("T", kTypeWord, 15);
    tag.PlaceModbusAddress();
    EXPECT_EQ(At(15), &tag);
    EXPECT_TRUE(events.Texts().empty());
}

TEST_F(AddressClaimTest, TheSecondPassWrapsToTheLowAddresses) {
    CTagItem& tag = NewTag("D", kTypeDouble, 65535);
    // Four registers from 65535 would run past the end of the address range, so the search starts
    // again from 1.
    tag.RegisterModbusRange();
    EXPECT_EQ(tag.ModbusAddr, 1);
    EXPECT_EQ(At(1), &tag);
    EXPECT_EQ(events.Texts(), std::vector<std::string>{
                                  "'D'modbus register type 4X(Holding Register) address adjust to 1."});
}

TEST_F(AddressClaimTest, InternalVariablesShareTheUnitOfTheirStation) {
    Registered("T1", kTypeWord, 10);
    CTagItem& variable = NewTag("V1", kTypeWord, 10, kModbusHoldingRegisters, &variables);
    // Station 257 shares the unit of station 1, as 257 - 256 = 1, and so meets T1 at register 10.
    // The variable on station 2 below has that address to itself.
    variable.ModbusID = 257;
    variable.PlaceModbusAddress();
    EXPECT_EQ(variable.ModbusAddr, 11);
    EXPECT_EQ(events.Texts(),
              std::vector<std::string>{"'V1'modbus register type 4X(Holding Register) address adjust to 11."});
    CTagItem& elsewhere = NewTag("V2", kTypeWord, 10, kModbusHoldingRegisters, &variables);
    elsewhere.ModbusID = 2;
    elsewhere.PlaceModbusAddress();
    EXPECT_EQ(elsewhere.ModbusAddr, 10);
}

TEST_F(AddressClaimTest, ConflictCheckReportsDuplicates) {
    CTagItem& first = NewTag("T1", kTypeWord, 10);
    CTagItem& second = NewTag("T2", kTypeWord, 10);
    // The check also registers: the first call finds cell 10 empty and enters the tag, which makes
    // the next tag's check fail.
    EXPECT_TRUE(first.CheckModbusConflicts());
    EXPECT_EQ(At(10), &first);
    EXPECT_TRUE(first.CheckModbusConflicts()) << "its own registration is no conflict";
    EXPECT_FALSE(second.CheckModbusConflicts());
    // The check reports the duplicate but does not move the tag, unlike a placement.
    EXPECT_EQ(second.ModbusAddr, 10);
    EXPECT_EQ(events.Texts(), std::vector<std::string>{
                                  "Between D1.C1.Dev1.T2 with D1.C1.Dev1.T1 modbus register address 10 is duplicate!"});
}

TEST_F(AddressClaimTest, ConflictCheckReportsOverlaps) {
    struct OverlapCase {
        const char* name;
        int dataType;
        std::vector<int> others;
        std::vector<std::string> messages;
    };
    const auto overlap = [](int address) {
        return "Between D1.C1.Dev1.X with D1.C1.Dev1.O" + std::to_string(address) + " modbus register address " +
               std::to_string(address) + " is overlapping!";
    };
    // The tag under test starts at 10. A DWord reaches 11, a Float also ends at 11, and a Double
    // ends at 13, so of the neighbours at 11 to 14 the last is not reported. The DWord at 9 does
    // cover 10, but an overlap is reported by the lower tag, looking upwards.
    const OverlapCase cases[] = {
        {"DWord over a Word", kTypeDWord, {11}, {overlap(11)}},
        {"Float past its end", kTypeFloat, {12}, {}},
        {"Double over three", kTypeDouble, {11, 12, 13, 14}, {overlap(11), overlap(12), overlap(13)}},
        {"Word has one register", kTypeWord, {11}, {}},
        {"a String checks only its first register", kTypeString, {11}, {}},
        {"a tag below is not this tag's report", kTypeWord, {9}, {}},
    };
    for (const OverlapCase& c : cases) {
        CModbusRegistry localRegistry;
        FakeTagOwner owner(localRegistry, "D1.C1.Dev1.", 1);
        std::deque<CTagItem> others;
        for (int address : c.others) {
            const std::string name = std::string("O").append(std::to_string(address));
            CTagItem& other = Describe(others.emplace_back(), owner, name, kTypeDWord, address);
            // The neighbours are two registers wide and overlap each other. They pass because they
            // are entered in rising order, when the one above is not there yet; in falling order
            // this would fail.
            ASSERT_TRUE(other.CheckModbusConflicts());
        }
        CTagItem tag;
        Describe(tag, owner, "X", c.dataType, 10);
        EXPECT_EQ(tag.CheckModbusConflicts(), c.messages.empty()) << c.name;
        EXPECT_EQ(events.Texts(), c.messages) << c.name;
    }
}

TEST_F(AddressClaimTest, AnAddressBeyondTheAreaStaysUnregisteredWithoutMessage) {
    CTagItem& tag = NewTag("Far", kTypeWord, 20000);
    // True here does not mean that the tag was registered: the address cannot be entered, and that
    // is not counted as a conflict.
    EXPECT_TRUE(tag.CheckModbusConflicts());
    EXPECT_EQ(tag.ModbusAddr, 20000);
    EXPECT_EQ(registry.GetTagHandle(device.GetUnit(), kModbusHoldingRegisters, 20000), kNoTag);
    EXPECT_TRUE(events.Texts().empty());
}

TEST_F(AddressClaimTest, DeletingATagReleasesOnlyItsOwnRegistration) {
    CTagItem& kept = NewTag("T1", kTypeWord, 10);
    ASSERT_TRUE(kept.CheckModbusConflicts());
    {
        // This tag has the same unit, type and address as the kept one but was not entered. Its
        // release must compare the cell's identifier with its own, or it would clear the cell of
        // T1.
        CTagItem duplicate;
        duplicate.SetOwner(&device);
        duplicate.ModbusType = kModbusHoldingRegisters;
        duplicate.ModbusAddr = 10;
    }
    EXPECT_EQ(At(10), &kept) << "a tag never registered there leaves the cell alone";
    {
        CTagItem placed;
        placed.SetOwner(&device);
        placed.DataType = kTypeWord;
        placed.ModbusType = kModbusHoldingRegisters;
        placed.ModbusAddr = 10;
        placed.PlaceModbusAddress();
        EXPECT_EQ(At(11), &placed);
    }
    // The stored handle is read instead of the tag, so an identifier left behind by the destroyed
    // tag would show up here.
    EXPECT_EQ(registry.GetTagHandle(device.GetUnit(), kModbusHoldingRegisters, 11), kNoTag);
    events.Texts();
}

TEST_F(AddressClaimTest, AStaleCellCountsAsFree) {
    {
        CTagItem gone;
        gone.SetOwner(&device);
        gone.ModbusType = kModbusHoldingRegisters;
        gone.ModbusAddr = 10;
        ASSERT_TRUE(gone.CheckModbusConflicts());
        gone.ModbusAddr = 30;  // changed without a release: cell 10 keeps its identifier
    }
    CTagItem& tag = NewTag("T", kTypeWord, 10);
    // The destroyed tag tried to release cell 30, so cell 10 still holds its identifier. That
    // identifier leads to no living tag, so the cell can be taken over.
    EXPECT_TRUE(tag.CheckModbusConflicts());
    EXPECT_EQ(At(10), &tag);
    EXPECT_TRUE(events.Texts().empty());
}

TEST_F(AddressClaimTest, RegisterCheckBeforeSaving) {
    CTagItem& word1 = NewTag("T1", kTypeWord, 10);
    CTagItem& word2 = NewTag("T2", kTypeWord, 10);
    CTagItem& number = NewTag("N", kTypeDouble, 20);
    CTagItem& text = NewTag("S", kTypeString, 40, kModbusInputRegisters);
    CTagItem& coil = NewTag("C", kTypeBoolean, 3, kModbusCoils);
    // A value of 2 must raise the history flag too, not just 1.
    coil.SaveToHistory = 2;
    // Placing moves T2 to 11, gives the Double 20 to 23 and the coil 3. The String is not
    // registered by this step.
    for (CTagItem* tag : {&word1, &word2, &number, &text, &coil}) tag->PlaceModbusAddress();
    // Reading the texts also empties the capture, so the comparison further down sees just what
    // the check itself writes.
    events.Texts();
    word2.ModbusAddr = 10;  // as read from a file

    CRegisterCheck check(registry);
    const CRegisterCheck::BlockSizes sizes = check.CheckDevice(device.GetUnit(), 1, {&word1, &word2, &number, &text, &coil});
    // A size is the last register in use plus a margin of 10: coil 3 gives 13, and the Double
    // ending at 23 gives 33. Inputs are unused and stay at 10. So do the input registers, where
    // the String has no cell yet when the sizes are taken.
    EXPECT_EQ(sizes, (CRegisterCheck::BlockSizes{13, 10, 10, 33})) << "the String is registered after the sizing";
    EXPECT_FALSE(check.Finish());
    EXPECT_TRUE(check.HistoryFlag());
    EXPECT_EQ(events.Texts(), (std::vector<std::string>{
                                  "0X(Coil Status) register number:3 (Modbus server station:1)",
                                  "4X(Holding Register) register number:23 (Modbus server station:1)",
                                  "Between D1.C1.Dev1.T2 with D1.C1.Dev1.T1 modbus register address 10 is duplicate!",
                              }));
    EXPECT_EQ(At(40, kModbusInputRegisters), &text) << "the check registers the String";

    // A new checker starts without the failure found by the first, so Finish can succeed once T2
    // is back at 11.
    CRegisterCheck again(registry);
    word2.ModbusAddr = 11;
    // The String at 40 now has its cell and is counted as 128 registers, 40 to 167, which with the
    // margin gives 177.
    EXPECT_EQ(again.CheckDevice(device.GetUnit(), 1, {&word1, &word2, &number, &text, &coil}),
              (CRegisterCheck::BlockSizes{13, 10, 177, 33}));
    // Drops the lines from CheckDevice, so that the last comparison sees just the message from
    // Finish.
    events.Texts();
    EXPECT_TRUE(again.Finish());
    EXPECT_EQ(events.Texts(), std::vector<std::string>{"Succeed to link Modbus Register!"});
}

TEST_F(AddressClaimTest, ADeviceWithoutTagsGetsTheMarginOnly) {
    CRegisterCheck check(registry);
    // With no tags, each block is the margin of 10 alone, and no register counts are logged.
    EXPECT_EQ(check.CheckDevice(device.GetUnit(), 1, {}), (CRegisterCheck::BlockSizes{10, 10, 10, 10}));
    EXPECT_FALSE(check.HistoryFlag());
    EXPECT_TRUE(events.Texts().empty());
}

}  // namespace
}  // namespace velmora::tool
