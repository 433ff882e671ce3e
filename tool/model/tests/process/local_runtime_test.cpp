// Restarting the runtime of this PC: the one running the tool folder's
// program under the tool's profile is ended (no other), the project saved, and the real VelmoraRunTime
// started from the tool's folder; the web port it serves.
#include "process/local_runtime.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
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
#include "common/profile_store.h"
#include "support/modbus_master.h"
#include "support/own_program_folder.h"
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
    // Restarts the runtime; the one running (`running`) must have ended before
    // the project was saved. The new runtime's process id, or -1.
    pid_t RestartEndingFirst(CLocalRunTime& local, pid_t running) {
        bool endedBeforeSaving = false;
        const pid_t next = local.RestartProgram([&] { endedBeforeSaving = SystemProcessSignals().HasEnded(running); });
        if (next > 0) started.insert(next);
        EXPECT_TRUE(endedBeforeSaving) << "the running runtime ends before anything is saved";
        if (endedBeforeSaving) started.erase(running);
        return next;
    }
    // The project's Modbus port accepts a master: the runtime loaded it.
    bool ServesTheProject() { return CModbusMaster(modbusPort).Connect(20s); }

    velmora::tool::testing::TempFolder temp;
    velmora::tool::testing::OwnProgramFolder tool;
    std::filesystem::path toolFolder = tool.Path();
    std::filesystem::path oldFolder = temp / "old";
    const int modbusPort = PickFreePort();
    CRunTimeProcess project;
    ScopedEnvironment profile{"XDG_CONFIG_HOME", project.Folder().c_str()};
    ScopedEnvironment display{"DISPLAY", nullptr};
    ScopedEnvironment wayland{"WAYLAND_DISPLAY", nullptr};
    std::set<pid_t> started;
    velmora::tool::testing::EventCapture events;
};

TEST_F(LocalRunTimeTest, TheToolFoldersRunTimeIsEndedAndStartedAgainAndARunTimeElsewhereIsLeftAlone) {
    // A program of the same name in another folder: not the tool's runtime.
    const pid_t elsewhere = LaunchProgram(oldFolder / kRunTimeProgramName, {"60"});
    ASSERT_GT(elsewhere, 0);
    started.insert(elsewhere);
    ASSERT_TRUE(WaitUntil([&] { return !OwnProcesses().empty() && OwnProcesses()[0].executable.filename() == kRunTimeProgramName; }, 10s));

    CLocalRunTime local(toolFolder, [&] { return OwnProcesses(); });
    int saves = 0;
    const pid_t runtime = local.RestartProgram([&] { ++saves; });
    ASSERT_GT(runtime, 0);
    started.insert(runtime);
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(SystemProcessSignals().HasEnded(elsewhere));
    EXPECT_EQ(events.Texts(), (std::vector<std::string>{"VelmoraRunTime", "VelmoraRunTime is stop!",
                                                         "VelmoraRunTime is running now!"}));
    // The command line reads empty while the program is still replacing its image.
    const std::string programPath = (toolFolder / kRunTimeProgramName).string();
    EXPECT_TRUE(WaitUntil([&] { return FirstArgument(runtime) == programPath; }, 10s)) << FirstArgument(runtime);
    EXPECT_TRUE(ServesTheProject()) << "the real runtime serves the project of the recent-file list";

    // Once more: the runtime started above is ended before anything is saved,
    // so the new one can take the single-instance lock and the Modbus port.
    const pid_t again = RestartEndingFirst(local, runtime);
    ASSERT_GT(again, 0);
    EXPECT_TRUE(ServesTheProject());
    EXPECT_FALSE(SystemProcessSignals().HasEnded(again));
    EXPECT_FALSE(SystemProcessSignals().HasEnded(elsewhere)) << "never the other folder's program";
}

TEST_F(LocalRunTimeTest, OnlyTheRunTimeOfTheToolsProfileIsEndedThoughAnotherRunsTheSameProgram) {
    // Another profile's runtime, started first from the tool's own folder.
    CRunTimeProcess otherProfile;
    const int otherModbusPort = PickFreePort();
    otherProfile.WriteProject("<KVZ Version=\"1\" Port=\"" + std::to_string(otherModbusPort) +
                              "\" WhichPort=\"2\"><Vars/><JSs/></KVZ>");
    pid_t other = -1;
    {
        ScopedEnvironment otherHome{"XDG_CONFIG_HOME", otherProfile.Folder().c_str()};
        other = LaunchProgram(toolFolder / kRunTimeProgramName);
    }
    ASSERT_GT(other, 0);
    started.insert(other);
    ASSERT_TRUE(CModbusMaster(otherModbusPort).Connect(20s));

    CLocalRunTime local(toolFolder, [&] { return OwnProcesses(); });
    const pid_t own = local.RestartProgram([] {});
    ASSERT_GT(own, 0);
    started.insert(own);
    ASSERT_TRUE(ServesTheProject());
    EXPECT_FALSE(SystemProcessSignals().HasEnded(other)) << "the other profile's runtime is not the tool's";

    ASSERT_GT(RestartEndingFirst(local, own), 0);
    EXPECT_TRUE(ServesTheProject());
    EXPECT_FALSE(SystemProcessSignals().HasEnded(other));
    EXPECT_TRUE(CModbusMaster(otherModbusPort).Connect(5s)) << "the other runtime still serves its project";
}

TEST_F(LocalRunTimeTest, ARunTimeThatOutlastsTheStopGraceIsKilledAndThatIsLogged) {
    // A stand-in runtime: it keeps this profile's lock file open and ignores SIGTERM.
    const std::filesystem::path program = toolFolder / kRunTimeProgramName;
    std::filesystem::remove(program);
    std::filesystem::copy_file("/bin/sh", program);
    const std::filesystem::path lockFile = RunTimeInstanceLockFile();
    std::filesystem::create_directories(lockFile.parent_path());
    const pid_t stubborn = LaunchProgram(
        program, {"-c", "trap '' TERM; exec 9<>\"$0\"; while :; do sleep 0.1; done", lockFile.string()});
    ASSERT_GT(stubborn, 0);
    started.insert(stubborn);
    ASSERT_TRUE(WaitUntil([&] { return HoldsFileOpen(stubborn, lockFile); }, 10s));

    constexpr auto grace = 300ms;
    CLocalRunTime local(toolFolder, [&] { return OwnProcesses(); }, grace);
    const auto begin = std::chrono::steady_clock::now();
    bool endedBeforeSaving = false;
    // Nothing is started again: the stand-in program goes before the launch.
    const pid_t next = local.RestartProgram([&] {
        endedBeforeSaving = SystemProcessSignals().HasEnded(stubborn);
        std::filesystem::remove(program);
    });
    EXPECT_GE(std::chrono::steady_clock::now() - begin, grace) << "a clean stop had the whole grace";
    EXPECT_EQ(next, -1);
    ASSERT_TRUE(endedBeforeSaving);
    started.erase(stubborn);
    EXPECT_EQ(events.Texts(), (std::vector<std::string>{"VelmoraRunTime",
                                                         "VelmoraRunTime did not stop within 300 ms and was killed",
                                                         "VelmoraRunTime is stop!", "VelmoraRunTime is running now!"}));
}

TEST_F(LocalRunTimeTest, ARunTimeHoldingTheInstanceLockIsReportedAndTheStartedOneIsCollected) {
    // Another runtime of this user (any folder) holds the single-instance lock.
    const std::filesystem::path lockFile = RunTimeInstanceLockFile();
    std::filesystem::create_directories(lockFile.parent_path());
    const int lock = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);

    CLocalRunTime local(toolFolder, [&] { return OwnProcesses(); });
    const pid_t runtime = local.RestartProgram([] {});
    ASSERT_GT(runtime, 0);
    started.insert(runtime);
    EXPECT_EQ(events.Texts(), (std::vector<std::string>{"VelmoraRunTime", "VelmoraRunTime is stop!",
                                                         "VelmoraRunTime.exe is running!",
                                                         "VelmoraRunTime is running now!"}));
    // The started one finds the lock and ends; it is collected, not left a zombie.
    const auto gone = [runtime] {
        CollectEndedPrograms();
        return !std::filesystem::exists("/proc/" + std::to_string(runtime));
    };
    EXPECT_TRUE(WaitUntil(gone, 20s));
    started.erase(runtime);
    ::close(lock);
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
