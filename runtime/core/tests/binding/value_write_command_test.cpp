// Value writes (XML-DA Write, scripts): a device tag's value goes to the driver,
// a memory tag takes it with its event and serves it in its registers.
#include <gtest/gtest.h>

#include <bit>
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

class ValueWriteTest : public test::CommandTest {
protected:
    void Execute(CRunTag* tag, const std::string& text) { CValueWriteCommand(tag, text).Execute(queue); }
};

TEST_F(ValueWriteTest, DeviceTagGetsTheValueInItsDeviceOrder) {
    Load("fakebatch", "FloatSwap=\"4\"");
    // A Float tag of that device: the value reaches the driver as a DWord of reordered bits.
    auto floatTree = test::LoadBindingProject(test::Project(test::DriverElement(
        "fakebatch", "<Device DeviceID=\"3\" StationID=\"3\" Name=\"D\" FloatSwap=\"4\"><Tags><Tag ItemID=\"F\" "
                     "Address=\"40011\" DataType=\"6\" ModbusType=\"3\" ModbusAddr=\"11\"/></Tags></Device>")));
    control->ClearCalls();
    Execute(&floatTree->Driver(0).Channel(0).Device(0).Tag(0), "1");
    Execute(&D1().Tag(0), "70000");
    Execute(nullptr, "1");
    EXPECT_EQ(Writes(), (Strings{"SetTagValue 40011 4:3f80", "SetTagValue 40001 4:11170"}));
}

TEST_F(ValueWriteTest, MemoryTagIsUpdatedAndServedInItsRegisters) {
    Load("fakeplain");
    std::vector<std::string> events;
    tree->Context().SetTagChangedHook([&events](const std::string& name) { events.push_back(name); });
    CRunTag& memory = tree->Variables().Tag(0);
    Execute(&memory, "2.5");
    EXPECT_FLOAT_EQ(memory.Snapshot().value.Get().value.floatValue, 2.5f);
    EXPECT_EQ(memory.Quality(), kQualityGood);
    EXPECT_EQ(events, Strings{"M"});
    // LittleEndian: the high half of the float's bits at the tag's address.
    EXPECT_EQ(test::Register(Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 20), 0x4020);
    EXPECT_EQ(test::Register(Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 21), 0);
    EXPECT_TRUE(Writes().empty());
}

// Small Float values written by XML-DA clients and by masters each change the
// memory tag, and its registers serve the new bits.
TEST_F(ValueWriteTest, EverySmallFloatChangeReachesTheMemoryTagAndItsRegisters) {
    Load("fakeplain");
    CRunTag& memory = tree->Variables().Tag(0);
    struct Step {
        const char* text;  // written by a client, or none for a master's write
        float value;
    };
    const Step steps[] = {
        {"5e-7", 5e-7f}, {nullptr, 3e-7f}, {"2.5e-6", 2.5e-6f}, {"2.0e-6", 2.0e-6f}, {nullptr, 1e-7f}, {"-0", -0.0f},
    };
    for (const Step& step : steps) {
        const uint32_t bits = std::bit_cast<uint32_t>(step.value);
        const std::vector<uint16_t> words{static_cast<uint16_t>(bits >> 16), static_cast<uint16_t>(bits)};
        if (step.text) {
            Execute(&memory, step.text);
        } else {
            CRegisterWriteCommand(Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 19, words).Execute(queue);
        }
        SCOPED_TRACE(step.value);
        EXPECT_EQ(std::bit_cast<uint32_t>(memory.Snapshot().value.Get().value.floatValue), bits);
        EXPECT_EQ(test::Register(Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 20), words[0]);
        EXPECT_EQ(test::Register(Unit1(), SLAVEKIT_AREA_HOLDING_REGISTERS, 21), words[1]);
    }
}

TEST_F(ValueWriteTest, CurrentValueIsSkippedOnlyWhileOthersWait) {
    Load("fakeplain");
    CRunTag& tag = D1().Tag(0);
    AddClockSync(queue, {}, nullptr);
    Execute(&tag, "0");  // equal, one other waits: written
    AddClockSync(queue, {}, nullptr);
    Execute(&tag, "0");  // equal, two wait: skipped
    Execute(&tag, "9");  // differs: written
    EXPECT_EQ(Writes(), (Strings{"SetTagValue 40001 4:0", "SetTagValue 40001 4:9"}));
}

TEST_F(ValueWriteTest, QueuedWritesRunOnTheWorkerAfterARestart) {
    Load("fakeplain");
    queue.Start();
    AddValueWrite(queue, &D1().Tag(0), "1");
    ASSERT_TRUE(WaitForWrites(1));
    queue.Stop();
    AddValueWrite(queue, &D1().Tag(0), "2");
    queue.Start();
    ASSERT_TRUE(WaitForWrites(2));
    EXPECT_EQ(Writes(), (Strings{"SetTagValue 40001 4:1", "SetTagValue 40001 4:2"}));
}

}  // namespace
}  // namespace velmora
