// Commands that wait in the queue while the runtime stops or reloads never run
// against the tags, units and drivers that the stop or the reload deleted (an
// execution would be a use after free, which the sanitizer build reports),
// while commands for what survives still run after the next start.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "command/register_write_command.h"
#include "command/value_write_command.h"
#include "manager_fixture.h"
#include "project/run_device.h"
#include "project/run_tag.h"

namespace velmora::test {
namespace {

class QueuedCommands : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        project = ProjectXml(port, "LittleEndian=\"1\"",
                             DriverXml("P", "fakeplain", 500,
                                       ChannelXml("10.0.0.1", DeviceXml("D", 1, TagXml("A", 2, 1) + TagXml("B", 2, 2)))),
                             VarXml("M", 2, 10));
        Load(project);
        Manager().Start();
    }

    CRunTag& Tag(const std::string& name) { return *Manager().FindItem(name); }
    uint16_t MemoryValue() { return Tag("M").Snapshot().value.Get().value.word; }

    // Queues a write of the device tag A and waits until it reached the plug-in:
    // every command queued before it has run by then.
    void RunMarker(const std::string& text) {
        const size_t before = CountCalls(Plain(), "SetTagValue");
        AddValueWrite(Manager().Commands(), &Tag("P.C.D.A"), text);
        ASSERT_TRUE(PollUntil([&] { return CountCalls(Plain(), "SetTagValue") > before; }));
    }

    std::string project;
};

TEST_F(QueuedCommands, WritesWaitingBehindABusyDeviceAreDroppedByStop) {
    Plain().HoldWrites(true);
    AddValueWrite(Manager().Commands(), &Tag("P.C.D.A"), "1");
    ASSERT_TRUE(Plain().WaitWrites(1));  // the worker is inside the plug-in now
    CRunDevice& device = Tag("P.C.D.A").GetDevice();
    const uint16_t registers[] = {5, 6};
    AddRegisterWrite(Manager().Commands(), device.Unit(), 3, 0, registers, 2);
    AddValueWrite(Manager().Commands(), &Tag("P.C.D.B"), "2");
    AddValueWrite(Manager().Commands(), &Tag("M"), "3");
    EXPECT_EQ(Manager().Commands().WaitingCount(), 3u);

    std::thread stopper([this] { Manager().Stop(); });
    // The device answers while the stop waits for the worker; whatever the
    // worker still ran before it saw the stop, nothing is left afterwards.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Plain().HoldWrites(false);
    stopper.join();
    EXPECT_EQ(Manager().Commands().WaitingCount(), 0u);

    Plain().ClearCalls();
    Load(project);
    Manager().Start();
    RunMarker("9");
    EXPECT_EQ(Plain().CallsStartingWith({"SetTagValue"}), std::vector<std::string>{"SetTagValue 40001 2:9"});
    EXPECT_EQ(MemoryValue(), 0);
    Manager().Stop();
}

TEST_F(QueuedCommands, WritesQueuedWhileStoppedForTheOldProjectAreDroppedByTheReload) {
    CRunTag* oldMemoryTag = &Tag("M");
    const SlaveDeviceHandle oldUnit = Tag("P.C.D.A").GetDevice().Unit();
    Manager().Stop();
    AddValueWrite(Manager().Commands(), oldMemoryTag, "3");
    const uint16_t registers[] = {5};
    AddRegisterWrite(Manager().Commands(), oldUnit, 3, 9, registers, 1);  // a unit the stop gave back

    Load(project);
    EXPECT_EQ(Manager().Commands().WaitingCount(), 0u);
    Manager().Start();
    RunMarker("9");
    EXPECT_EQ(MemoryValue(), 0);
    Manager().Stop();
}

TEST_F(QueuedCommands, AMemoryTagWriteQueuedWhileStoppedRunsAfterTheNextStart) {
    Manager().Stop();
    AddValueWrite(Manager().Commands(), &Tag("M"), "3");
    Manager().Start();
    EXPECT_TRUE(PollUntil([&] { return MemoryValue() == 3; }));
    Manager().Stop();
}

}  // namespace
}  // namespace velmora::test
