// Restarting the runtime of this PC: the running one is ended, the project
// saved, and the real VelmoraRunTime started from the tool's folder.
#include "process/local_runtime.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include "log/event_log.h"
#include "process/process_control.h"
#include "support/event_capture.h"
#include "support/modbus_master.h"
#include "support/temp_folder.h"
#include "support/runtime_process.h"
#include "support/wait_until.h"

namespace velmora::tool {
namespace {

using namespace std::chrono_literals;
using velmora::testing::CModbusMaster;
using velmora::testing::CRunTimeProcess;
using velmora::testing::PickFreePort;
using velmora::testing::WaitUntil;

// Sets an environment variable (or removes it) for the test's lifetime.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnvironment() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

std::string FirstArgument(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string argument;
    std::getline(in, argument, '\0');
    return argument;
}

class LocalRunTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(toolFolder);
        std::filesystem::create_symlink(std::filesystem::path(VELMORA_BIN_DIR) / kRunTimeProgramName,
                                        toolFolder / kRunTimeProgramName);
        std::filesystem::create_directories(oldFolder);
        std::filesystem::copy_file("/bin/sleep", oldFolder / kRunTimeProgramName);
        // The runtime reads the project named by the tool's recent-file list in this profile.
        project.WriteProject("<KVZ Version=\"1\" Port=\"" + std::to_string(modbusPort) +
                             "\" WhichPort=\"2\"><Vars/><JSs/></KVZ>");
    }
    // Ends what the test started and has not seen end; a pid seen ended is
    // dropped from `started` at once, as it may be given to another process.
    void TearDown() override {
        for (pid_t pid : started) {
            SystemProcessSignals().Send(pid, SIGTERM);
            if (!WaitUntil([&] { return SystemProcessSignals().HasEnded(pid); }, 20s)) {
                SystemProcessSignals().Send(pid, SIGKILL);
                WaitUntil([&] { return SystemProcessSignals().HasEnded(pid); }, 5s);
            }
        }
    }

    // The system's processes, narrowed to those this test started, so that no
    // runtime of another test is touched.
    std::vector<ProcessEntry> OwnProcesses() const {
        std::vector<ProcessEntry> processes = ListProcesses();
        std::erase_if(processes, [&](const ProcessEntry& p) { return !started.contains(p.pid); });
        return processes;
    }
    // The project's Modbus port accepts a master: the runtime loaded it.
    bool ServesTheProject() { return CModbusMaster(modbusPort).Connect(20s); }

    velmora::tool::testing::TempFolder temp;
    std::filesystem::path toolFolder = temp / "tool";
    std::filesystem::path oldFolder = temp / "old";
    const int modbusPort = PickFreePort();
    CRunTimeProcess project;
    ScopedEnvironment profile{"XDG_CONFIG_HOME", project.Folder().c_str()};
    ScopedEnvironment display{"DISPLAY", nullptr};
    ScopedEnvironment wayland{"WAYLAND_DISPLAY", nullptr};
    std::set<pid_t> started;
    velmora::tool::testing::EventCapture events;
};

TEST_F(LocalRunTimeTest, TheRunningRunTimeIsEndedAndTheToolFoldersOneStarted) {
    const pid_t standIn = LaunchProgram(oldFolder / kRunTimeProgramName, {"60"});
    ASSERT_GT(standIn, 0);
    started.insert(standIn);
    ASSERT_TRUE(WaitUntil([&] { return !OwnProcesses().empty() && OwnProcesses()[0].programName == kRunTimeProgramName; }, 10s));

    CLocalRunTime local(toolFolder, [&] { return OwnProcesses(); });
    int saves = 0;
    bool endedBeforeSaving = true;
    const pid_t runtime = local.RestartProgram([&] {
        ++saves;
        endedBeforeSaving = endedBeforeSaving && SystemProcessSignals().HasEnded(standIn);
    });
    ASSERT_GT(runtime, 0);
    started.insert(runtime);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(endedBeforeSaving);
    if (endedBeforeSaving) started.erase(standIn);
    EXPECT_EQ(events.Texts(), (std::vector<std::string>{"VelmoraRunTime", "VelmoraRunTime is stop!",
                                                         "VelmoraRunTime is running now!"}));
    // The command line reads empty while the program is still replacing its image.
    const std::string programPath = (toolFolder / kRunTimeProgramName).string();
    EXPECT_TRUE(WaitUntil([&] { return FirstArgument(runtime) == programPath; }, 10s)) << FirstArgument(runtime);
    EXPECT_TRUE(ServesTheProject()) << "the real runtime serves the project of the recent-file list";

    // Once more: the runtime started above is ended, so the new one can take
    // the single-instance lock and the Modbus port.
    const pid_t again = local.RestartProgram([] {});
    ASSERT_GT(again, 0);
    started.insert(again);
    ASSERT_TRUE(SystemProcessSignals().HasEnded(runtime));
    started.erase(runtime);
    EXPECT_TRUE(ServesTheProject());
    EXPECT_FALSE(SystemProcessSignals().HasEnded(again));
}

TEST_F(LocalRunTimeTest, WithoutARunTimeProgramNothingStartsAndTheStepsAreLogged) {
    std::filesystem::remove(toolFolder / kRunTimeProgramName);
    CLocalRunTime local(toolFolder, [&] { return OwnProcesses(); });
    int saves = 0;
    EXPECT_EQ(local.RestartProgram([&] { ++saves; }), -1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(events.Texts(), (std::vector<std::string>{"VelmoraRunTime", "VelmoraRunTime is stop!",
                                                         "VelmoraRunTime is running now!"}));
}

}  // namespace
}  // namespace velmora::tool
