// Scripts in the real runtime: cyclic and on-change runs seen by a Modbus
// master, MoveValue from a polled device tag, script errors, and quitting with
// a script that never ends.
#include <sys/wait.h>

#include <ostream>
#include <string>
#include <vector>

#include "gateway_fixture.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kWord = 2;

// Number() forces an addition: if the tag were read as the text 4, a bare + 1 would give 41.
std::string Increment(const std::string& tag) {
    return "SetTagValue('" + tag + "', Number(ReadFromTag('" + tag + "')) + 1);";
}

// Adds a wait for counters. It reads through master, which is null until StartGateway has run.
class ScriptEndToEndTest : public GatewayRunTimeTest {
protected:
    // Runs that waited in the queue (behind a slow first run, say) come in a
    // burst, so the register may pass a value between two reads.
    bool WaitForCountOf(int modbusAddr, uint16_t least, std::chrono::milliseconds limit) {
        return WaitUntil(
            [&] {
                const auto value = master->ReadRegister(modbusAddr);
                // A failed read counts as not there yet and is tried again until the limit.
                return value && *value >= least;
            },
            limit);
    }
};

TEST_F(ScriptEndToEndTest, CyclicCounterCountsUpInItsRegister) {
    project.memoryTags = MemoryTag("Counter", kWord, 1);
    project.scripts = {Cyclic(Increment("Counter"), 100)};
    ASSERT_NO_FATAL_FAILURE(StartGateway());

    std::vector<uint16_t> seen;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto value = master->ReadRegister(1);
            // Only changes are kept, so reading the same value twice adds nothing. Reads of 0, 1,
            // 1, 2, 3 give four entries but end on 3, so polling goes on until a value of 4 or
            // more. Skipped values are fine; going back is not.
            if (value && (seen.empty() || *value != seen.back())) seen.push_back(*value);
            return seen.size() >= 4 && seen.back() >= 4;
        },
        15s))
        << runtime.Output();
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]) << "the counter went back";
}

TEST_F(ScriptEndToEndTest, MasterWriteRunsTheScriptBoundToTheTag) {
    project.memoryTags =
        MemoryTag("Setpoint", kWord, 2) + MemoryTag("Doubled", kWord, 3) + MemoryTag("Wrong", kWord, 5);
    project.scripts = {
        OnTagChange("Setpoint", "SetTagValue('Doubled', Number(ReadFromTag('Setpoint')) * 2 + 1);"),
        // Only the first script bound to a tag runs on its change.
        OnTagChange("Setpoint", "SetTagValue('Wrong', 1);"),
    };
    ASSERT_NO_FATAL_FAILURE(StartGateway());

    // The expected results are 43, 601 and 1. Each differs from the one before, so a leftover
    // value can't satisfy the wait, and the + 1 in the script keeps the answer to 0 apart from an
    // untouched register.
    for (const uint16_t setpoint : {21, 300, 0}) {
        ASSERT_TRUE(master->WriteRegister(2, setpoint));
        EXPECT_TRUE(master->WaitForRegister(3, static_cast<uint16_t>(setpoint * 2 + 1))) << "setpoint " << setpoint;
    }
    // Read after three handled changes, so the second script has had its chances to run.
    EXPECT_EQ(master->ReadRegister(5), 0) << "the second script bound to Setpoint ran";
}

TEST_F(ScriptEndToEndTest, MoveValueCopiesAPolledDeviceTagIntoAMemoryTag) {
    // The server counts its registers from 0 and the project from 1, so index 10 here is address
    // 11 in the device tag.
    plc.SetHolding(10, 1234);
    project.deviceTags = HoldingDeviceTag("Level", kWord, 11);
    project.memoryTags = MemoryTag("LevelCopy", kWord, 6);
    project.scripts = {Cyclic("MoveValue('" + DeviceTagName("Level") + "', 'LevelCopy');", 100)};
    ASSERT_NO_FATAL_FAILURE(StartGateway());

    EXPECT_TRUE(master->WaitForRegister(6, 1234)) << runtime.Output();
    // A second value shows that the script keeps copying and that the first match wasn't a
    // one-time transfer.
    plc.SetHolding(10, 4321);
    EXPECT_TRUE(master->WaitForRegister(6, 4321)) << runtime.Output();
}

TEST_F(ScriptEndToEndTest, FailingScriptsLeaveTheOthersRunning) {
    project.memoryTags = MemoryTag("Counter", kWord, 1) + MemoryTag("AfterUnknown", kWord, 2);
    project.scripts = {
        Cyclic("this is not a script (", 100),
        Cyclic("NoSuchFunction();", 100),
        // A native answering false ends the run: the statement after it never runs.
        Cyclic("GetTagQuality('NoSuchTag'); SetTagValue('AfterUnknown', 1);", 100),
        Cyclic(Increment("Counter"), 100),
    };
    ASSERT_NO_FATAL_FAILURE(StartGateway());

    EXPECT_TRUE(WaitForCountOf(1, 5, 15s)) << runtime.Output();
    EXPECT_TRUE(runtime.WaitForOutput("JS Error: SyntaxError", 5s)) << runtime.Output();
    EXPECT_TRUE(runtime.WaitForOutput("JS Error: ReferenceError: NoSuchFunction", 5s)) << runtime.Output();
    // Read after the counter has reached 5 and both errors are logged, which gives the third
    // script time to have run.
    EXPECT_EQ(master->ReadRegister(2), 0);
    // The count is taken after the errors were seen: from 12, say, the register must reach 17,
    // which takes runs later than the errors.
    const auto counted = master->ReadRegister(1);
    ASSERT_TRUE(counted);
    EXPECT_TRUE(WaitForCountOf(1, static_cast<uint16_t>(*counted + 5), 15s)) << "scripts stopped after the errors";
}

struct EndlessCase {
    const char* name;
    const char* loop;
};

std::ostream& operator<<(std::ostream& out, const EndlessCase& c) { return out << c.name; }

// Each case puts its loop behind a write to Started, so the test can tell that the script is
// running before it asks the program to quit.
class EndlessScriptTest : public GatewayRunTimeTest, public ::testing::WithParamInterface<EndlessCase> {};

TEST_P(EndlessScriptTest, QuitEndsTheProgramPromptly) {
    project.memoryTags = MemoryTag("Started", kWord, 1);
    project.scripts = {Cyclic(std::string("SetTagValue('Started', 1); ") + GetParam().loop, 100)};
    ASSERT_NO_FATAL_FAILURE(StartGateway());
    ASSERT_TRUE(master->WaitForRegister(1, 1)) << runtime.Output();

    // Taken before the signal is sent, so the measured time covers the whole shutdown.
    const auto asked = std::chrono::steady_clock::now();
    const int status = runtime.Terminate(5s);
    ASSERT_NE(status, -1) << "still running 5 s after SIGTERM\n" << runtime.Output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << runtime.Output();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
}

// The loops keep the script busy in different places: in script code alone, inside one native call
// that sleeps far longer than the 5 s allowed, and in an endless series of short native calls.
INSTANTIATE_TEST_SUITE_P(Loops, EndlessScriptTest,
                         ::testing::Values(EndlessCase{"BusyLoop", "while (true) {}"},
                                           EndlessCase{"SleepLoop", "while (true) Sleep(60000);"},
                                           EndlessCase{"NativeLoop", "for (;;) ReadFromTag('Started');"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::testing
