// Register writes of a master reaching devices through the fake plug-ins:
// batches, single writes, memory tags, the write-delay skip, and writes that
// wait behind a slow device: one per target, every target's in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "command/clock_sync_command.h"
#include "command/register_write_command.h"
#include "command/value_write_command.h"
#include "command_fixture.h"
#include "project/run_tag.h"

namespace velmora {
namespace {

using Strings = std::vector<std::string>;

class RegisterWriteTest : public test::CommandTest {
protected:
    void Execute(SlaveDeviceHandle unit, int area, int start, std::vector<uint16_t> values) {
        CRegisterWriteCommand(unit, static_cast<uint16_t>(area), static_cast<uint16_t>(start), std::move(values))
            .Execute(queue);
    }
};

TEST_F(RegisterWriteTest, OneBatchPerDeviceEndedBeforeTheNextOpens) {
    Load("fakebatch");
    Execute(Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 0, {0, 1, 0, 2});
    EXPECT_EQ(Writes(), (Strings{"StartSetTag 1 40001 B1", "AddTagValue B1 40001 4:1", "AddTagValue B1 40003 4:2",
                                 "EndSetTag 10.0.0.1 B1"}));

    // D2's tag served in unit 1 behind D1's tags: a second batch after the first ended.
    D2().Tag(0).RegisterHandle(Unit1());
    D1().Tag(2).RegisterHandle(nullptr);
    control->ClearCalls();
    Execute(Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 0, {0, 1, 0, 2, 7});
    EXPECT_EQ(Writes(), (Strings{"StartSetTag 1 40001 B1", "AddTagValue B1 40001 4:1", "AddTagValue B1 40003 4:2",
                                 "EndSetTag 10.0.0.1 B1", "StartSetTag 2 40005 B2", "AddTagValue B2 40005 2:7",
                                 "EndSetTag 10.0.0.1 B2"}));
}

TEST_F(RegisterWriteTest, PlainPluginGetsSingleWrites) {
    Load("fakeplain");
    Execute(Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 0, {0, 1, 0, 2, 3});
    EXPECT_EQ(Writes(), (Strings{"SetTagValue 40001 4:1", "SetTagValue 40003 4:2", "SetTagValue 40005 2:3"}));
}

TEST_F(RegisterWriteTest, OnlyCoveredTagsOfWritableAreasAreWritten) {
    Load("fakeplain");
    Execute(Unit1(), SLAVEKIT_AREA_INPUT_REGISTERS, 0, {0, 1, 0, 2});
    Execute(Unit1(), SLAVEKIT_AREA_COILS, 4, {1});                   // coil 5 carries no tag
    Execute(Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 1, {5, 6, 7});  // 2-4: A's low half and B
    // A has no value from its device yet, so half of it cannot be completed.
    EXPECT_EQ(Writes(), (Strings{"SetTagValue 40003 4:60007"}));
}

// Writes of single registers to a device tag's halves (the fake shows values
// in hex), in both word orders. The first completes the device's value
// 0x00090008; each later one completes the value sent last while the device's
// reads show its old value (it takes writes late), the value sent last (it
// takes them at once) or one sent before (it is catching up). Once the
// device's value changed by itself (0x00050006), a write completes that again.
TEST_F(RegisterWriteTest, HalfOfADeviceTagCompletesTheValueSentLastWhileTheDeviceFollows) {
    struct HalvesCase {
        const char* device;
        int littleEndian;
        uint32_t readAfterFirst;
        uint32_t readAfterSecond;
        Strings writes;
    };
    const Strings highFirst{"SetTagValue 40001 4:10008", "SetTagValue 40001 4:10002", "SetTagValue 40001 4:30002",
                            "SetTagValue 40001 4:70006"};
    const Strings lowFirst{"SetTagValue 40001 4:90001", "SetTagValue 40001 4:20001", "SetTagValue 40001 4:20003",
                           "SetTagValue 40001 4:50007"};
    const HalvesCase cases[] = {
        {"late", 1, 0x00090008, 0x00090008, highFirst},
        {"at once", 1, 0x00010008, 0x00010002, highFirst},
        {"catching up", 1, 0x00090008, 0x00010008, highFirst},
        {"late", 0, 0x00090008, 0x00090008, lowFirst},
        {"at once", 0, 0x00090001, 0x00020001, lowFirst},
        {"catching up", 0, 0x00090008, 0x00090001, lowFirst},
    };
    const auto deviceReads = [this](uint32_t bits) {
        TagValue device{};
        device.type = kTypeDWord;
        device.value.dword = bits;
        D1().Tag(0).UpdateValue(&device, kQualityGood);
    };
    for (const HalvesCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << ", LittleEndian " << c.littleEndian);
        Load("fakeplain", "", {c.littleEndian, 0});
        deviceReads(0x00090008);
        Execute(Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 0, {1});
        deviceReads(c.readAfterFirst);
        Execute(Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 1, {2});
        deviceReads(c.readAfterSecond);
        Execute(Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 0, {3});
        deviceReads(0x00050006);
        Execute(Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 0, {7});
        EXPECT_EQ(Writes(), c.writes);
        tree.reset();
    }
}

// A master switches a coil tag off between two XML-DA writes that switch it on,
// while the worker waits for the device: the master's write keeps its place, so
// the device ends on.
TEST_F(RegisterWriteTest, AMastersCoilWriteKeepsItsPlaceBetweenWritesOfItsTag) {
    LoadXml("fakeplain",
            test::Project(test::DriverElement(
                "fakeplain",
                "<Device DeviceID=\"1\" StationID=\"1\" Name=\"D1\" WriteDelay=\"0\"><Tags>"
                "<Tag ItemID=\"K\" RegisterID=\"0\" Address=\"1\" DataType=\"1\" ModbusType=\"0\" ModbusAddr=\"1\"/>"
                "<Tag ItemID=\"W\" RegisterID=\"3\" Address=\"40005\" DataType=\"2\" ModbusType=\"3\" ModbusAddr=\"5\"/>"
                "</Tags></Device>")));
    control->HoldWrites(true);
    queue.Start();
    AddValueWrite(queue, &D1().Tag(1), "9");
    ASSERT_TRUE(control->WaitWrites(1));  // the worker is inside the device write
    CRunTag* coil = &D1().Tag(0);
    AddValueWrite(queue, coil, "1");
    const uint16_t off = 0;
    AddRegisterWrite(queue, Unit1(), SLAVEKIT_AREA_COILS, 0, &off, 1);
    AddValueWrite(queue, coil, "1");
    control->HoldWrites(false);
    ASSERT_TRUE(WaitForWrites(3));
    EXPECT_EQ(Writes(), (Strings{"SetTagValue 40005 2:9", "SetTagValue 1 1:0", "SetTagValue 1 1:1"}));
}

TEST_F(RegisterWriteTest, MemoryTagIsSetAndItsRegistersWrittenBack) {
    Load("fakeplain", "", {1, 1});
    std::vector<std::string> events;
    tree->Context().SetTagChangedHook([&events](const std::string& name) { events.push_back(name); });
    Execute(Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 19, {0xFFFF, 0xFFFD});
    CRunTag& memory = tree->Variables().Tag(0);
    EXPECT_FLOAT_EQ(memory.Snapshot().value.Get().value.floatValue, -3.0f);
    EXPECT_EQ(memory.Quality(), kQualityGood);
    EXPECT_EQ(events, std::vector<std::string>{"M"});
    EXPECT_EQ(test::Register(Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 20), 0xFFFF);
    EXPECT_EQ(test::Register(Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 21), 0xFFFD);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(RegisterWriteTest, WriteDelaySkipsTheCurrentValueWhileOthersWait) {
    Load("fakeplain", "WriteDelay=\"25\"");
    TagValue current{};
    current.type = kTypeDWord;
    current.value.dword = 1;
    D1().Tag(0).UpdateValue(&current, kQualityGood);

    AddClockSync(queue, {}, nullptr);
    Execute(Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 0, {0, 1});  // one other waits: written
    AddClockSync(queue, {}, nullptr);
    Execute(Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 0, {0, 1});  // two wait: skipped
    Execute(Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 0, {0, 2});  // a new value: written
    EXPECT_EQ(Writes(), (Strings{"SetTagValue 40001 4:1", "SetTagValue 40001 4:2"}));
}

TEST_F(RegisterWriteTest, WithoutWriteDelayTheCurrentValueIsWritten) {
    Load("fakeplain", "WriteDelay=\"0\"");
    AddClockSync(queue, {}, nullptr);
    AddClockSync(queue, {}, nullptr);
    Execute(Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 0, {0, 0});
    EXPECT_EQ(Writes(), (Strings{"SetTagValue 40001 4:0"}));
}

TEST_F(RegisterWriteTest, AWriteTakesThePlaceOfTheWaitingWriteOfItsTarget) {
    Load("fakeplain");
    const uint16_t one[] = {0, 1};
    const uint16_t two[] = {0, 2};
    EXPECT_TRUE(AddRegisterWrite(queue, Unit1(), 3, 0, one, 2));
    EXPECT_FALSE(AddRegisterWrite(queue, Unit1(), 3, 0, two, 2));     // same registers: replaced
    EXPECT_TRUE(AddRegisterWrite(queue, Unit1(), 3, 2, one, 2));      // another start
    EXPECT_TRUE(AddRegisterWrite(queue, Unit1(), 3, 0, one, 1));      // fewer registers
    EXPECT_TRUE(AddRegisterWrite(queue, D2().Unit(), 3, 2, two, 2));  // another unit
    EXPECT_TRUE(AddRegisterWrite(queue, Unit1(), 0, 0, one, 2));      // another area
    EXPECT_TRUE(AddRegisterWrite(queue, Unit1(), 3, 4, nullptr, 0));
    EXPECT_FALSE(AddRegisterWrite(queue, Unit1(), 3, 4, nullptr, 0));
    EXPECT_FALSE(AddRegisterWrite(queue, Unit1(), 0, 0, nullptr, 3));  // values missing
    EXPECT_EQ(queue.WaitingCount(), 6u);

    CRunTag* tag = &D1().Tag(0);
    EXPECT_TRUE(AddValueWrite(queue, tag, "5"));
    EXPECT_FALSE(AddValueWrite(queue, tag, "6"));
    EXPECT_TRUE(AddValueWrite(queue, &D1().Tag(1), "5.0"));
    AddClockSync(queue, {}, nullptr);
    AddClockSync(queue, {}, nullptr);
    EXPECT_EQ(queue.WaitingCount(), 10u);

    // Before a stop deletes what they point at, register and value writes go.
    EXPECT_EQ(queue.DropRuntimeCommands(), 8u);
    EXPECT_EQ(queue.WaitingCount(), 2u);
}

// While the worker waits for a device, a master writes 150 setpoints one
// register at a time and rewrites one tag thrice: every setpoint reaches the
// device in order, the rewritten tag once with its last value.
TEST_F(RegisterWriteTest, EveryWriteBehindASlowDeviceArrivesInOrder) {
    constexpr int kSetpoints = 150;
    std::string tags;
    for (int i = 1; i <= kSetpoints; ++i) {
        const std::string n = std::to_string(i);
        tags += "<Tag ItemID=\"S" + n + "\" RegisterID=\"3\" Address=\"" + std::to_string(40000 + i) +
                "\" DataType=\"2\" ModbusType=\"3\" ModbusAddr=\"" + n + "\"/>";
    }
    LoadXml("fakeplain", test::Project(test::DriverElement(
                             "fakeplain", "<Device DeviceID=\"1\" StationID=\"1\" Name=\"D1\"><Tags>" + tags +
                                              "</Tags></Device>")));
    control->HoldWrites(true);
    queue.Start();
    const uint16_t first = 1000;
    AddRegisterWrite(queue, Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 0, &first, 1);
    ASSERT_TRUE(control->WaitWrites(1));  // the worker is inside the device write

    Strings expected{"SetTagValue 40001 2:3e8"};
    for (uint16_t value = 0; value < 3; ++value) {
        AddValueWrite(queue, &D1().Tag(kSetpoints - 1), std::to_string(value));
    }
    expected.push_back("SetTagValue 40150 2:2");
    for (int i = 1; i <= kSetpoints; ++i) {
        const auto value = static_cast<uint16_t>(i + 500);
        AddRegisterWrite(queue, Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, i - 1, &value, 1);
        char line[40];
        std::snprintf(line, sizeof line, "SetTagValue %d 2:%x", 40000 + i, value);
        expected.push_back(line);
    }
    control->HoldWrites(false);
    ASSERT_TRUE(WaitForWrites(expected.size()));
    EXPECT_EQ(Writes(), expected);
    EXPECT_EQ(queue.WaitingCount(), 0u);
}

TEST_F(RegisterWriteTest, ClockSyncCommandRunsTheGivenSynchronisation) {
    Load("fakebatch");
    auto* plugin = dynamic_cast<CDriverPlugin*>(tree->Driver(0).Plugin());
    ASSERT_TRUE(plugin && plugin->HasClockSynchronization());
    std::vector<int> results;
    AddClockSync(queue, {60, 2024, 5, 3, 15, 12, 30, 45}, [plugin, &results](const ClockSyncRequest& r) {
        results.push_back(plugin->ClockSynchronization(r.interval, r.year, r.month, r.dayOfWeek, r.day, r.hour,
                                                       r.minute, r.second));
        return results.back();
    });
    queue.Start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (control->CallsStartingWith({"ClockSynchronization"}).empty() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    queue.Stop();
    EXPECT_EQ(control->CallsStartingWith({"ClockSynchronization"}),
              Strings{"ClockSynchronization 60 2024 5 3 15 12 30 45"});
    EXPECT_EQ(results, std::vector<int>{1});

    test::FakePluginControl plain("fakeplain");
    CDriverPlugin unbound;
    ASSERT_EQ(unbound.Load(test::FakePluginFolder() / "fakeplain.so"), 1);
    EXPECT_FALSE(unbound.HasClockSynchronization());
    EXPECT_FALSE(unbound.HasBatchWrites());
}

}  // namespace
}  // namespace velmora
