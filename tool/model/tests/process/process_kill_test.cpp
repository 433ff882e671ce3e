// Finding and ending a process by its program file: only this user's, and
// only the one running that very file.
#include "process/process_control.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <set>

#include "support/temp_folder.h"
#include "support/wait_until.h"
#include <thread>

namespace velmora::tool {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;

// Records the signals; a process ends on the signals it obeys.
class RecordingSignals : public IProcessSignals {
public:
    // `obeyed` sets how the process behaves: with SIGTERM in it the first request is enough, with
    // SIGKILL alone it has to be forced, and with an empty set it never ends.
    explicit RecordingSignals(std::set<int> obeyed) : m_obeyed(std::move(obeyed)) {}
    // Returns true even when the signal is ignored, as kill(2) reports that a signal was sent and
    // not what it did. The caller has to ask HasEnded for the outcome.
    bool Send(pid_t pid, int signal) override {
        sent.emplace_back(pid, signal);
        if (m_obeyed.contains(signal)) ended.insert(pid);
        return true;
    }
    bool HasEnded(pid_t pid) override { return ended.contains(pid); }

    // Kept in sending order, so a test can check that SIGTERM came before SIGKILL and that no
    // other process got a signal.
    std::vector<std::pair<pid_t, int>> sent;
    std::set<pid_t> ended;

private:
    std::set<int> m_obeyed;
};

// Uses a temporary folder in place of /proc, so that user ids, program links and open files can be
// chosen freely without real processes or a second account.
class FakeProcTest : public ::testing::Test {
protected:
    TempFolder root;
    const uid_t me = ::getuid();
    // Just a number that differs from `me`; no such user has to exist.
    const uid_t other = ::getuid() + 1000;

    // A process folder as the kernel shows it: status with the user ids, and
    // the link to the program file.
    void AddProcess(const std::string& pid, uid_t realUid, uid_t effectiveUid, const std::string& program) {
        const auto folder = root / pid;
        std::filesystem::create_directories(folder);
        // The four numbers of the Uid line are the real, effective, saved and file system user id.
        // The stream is a temporary, so the file is written and closed at the end of the
        // statement, before anything reads it.
        std::ofstream(folder / "status") << "Name:\tx\nState:\tS (sleeping)\nPid:\t" << pid << "\nUid:\t" << realUid
                                         << "\t" << effectiveUid << "\t" << realUid << "\t" << realUid << "\n";
        // The target need not exist. The programs named in these tests do not, so the link has to
        // be read as text and not followed.
        if (!program.empty()) std::filesystem::create_symlink(program, folder / "exe");
    }
};

TEST_F(FakeProcTest, ListsNumberedFoldersWithTheirUsersAndProgramNames) {
    AddProcess("101", other, other, "/opt/a/VelmoraRunTime");
    // The kernel adds " (deleted)" to the link when the program file was removed or replaced while
    // running. The suffix has to be cut off, or the path would no longer match.
    AddProcess("202", me, me, "/usr/bin/VelmoraRunTime (deleted)");
    AddProcess("303", me, me, "");  // a kernel thread has no program link
    std::filesystem::create_directories(root / "self");
    std::filesystem::create_directories(root / "12ab");
    std::filesystem::create_directories(root / "404");  // gone before its status was read

    std::vector<ProcessEntry> listed = ListProcesses(root.Path());
    // A directory is read in no fixed order, so the entries are sorted by pid before they are
    // checked by index.
    std::ranges::sort(listed, {}, &ProcessEntry::pid);
    // Three of the six folders remain: "self" and "12ab" are not plain numbers, and 404 has no
    // status file. 303 stays, with an empty program path.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].pid, 101);
    EXPECT_EQ(listed[0].realUid, other);
    EXPECT_EQ(listed[0].effectiveUid, other);
    EXPECT_EQ(listed[0].executable, "/opt/a/VelmoraRunTime");
    EXPECT_EQ(listed[1].executable, "/usr/bin/VelmoraRunTime") << "a replaced program file still names the process";
    EXPECT_EQ(listed[2].executable, "");
}

TEST_F(FakeProcTest, AProcessHoldsAFileWhenOneOfItsDescriptorsLinksToThatFile) {
    const std::filesystem::path lock = root / "profile.lock";
    std::ofstream(lock) << "";
    // A second name for the same file. Comparing paths would miss it, so the check has to compare
    // the files themselves.
    std::filesystem::create_hard_link(lock, root / "same-file.lock");
    std::ofstream(root / "other.lock") << "";
    const struct {
        const char* what;
        std::vector<std::filesystem::path> descriptors;
        bool holds;
    } cases[] = {
        {"the file among others", {root / "other.lock", lock}, true},
        {"the same file under another name", {root / "same-file.lock"}, true},
        {"another file only", {root / "other.lock"}, false},
        {"a descriptor whose file is gone", {root / "removed.lock"}, false},
        {"no open files", {}, false},
    };
    // Counted up before use, so the first row is pid 501, which is used again below.
    int pid = 500;
    for (const auto& c : cases) {
        const std::filesystem::path fd = root / std::to_string(++pid) / "fd";
        std::filesystem::create_directories(fd);
        int number = 3;
        // Numbered from 3, as 0 to 2 are the standard streams. The link to "removed.lock" dangles
        // and has to count as another file, not as an error.
        for (const auto& file : c.descriptors) std::filesystem::create_symlink(file, fd / std::to_string(number++));
        EXPECT_EQ(HoldsFileOpen(pid, lock, root.Path()), c.holds) << c.what;
    }
    EXPECT_FALSE(HoldsFileOpen(999, lock, root.Path())) << "a process that is gone";
    // Pid 501 exists and has open files, so the answer depends on the missing lock file alone.
    EXPECT_FALSE(HoldsFileOpen(501, root / "missing.lock", root.Path())) << "a lock file that does not exist";
}

// A process of the user running the program file.
ProcessEntry Running(pid_t pid, uid_t realUid, uid_t effectiveUid, const std::filesystem::path& program) {
    return {pid, realUid, effectiveUid, program};
}

TEST_F(FakeProcTest, OnlyThisUsersProcessOfThatProgramFileIsEnded) {
    const std::filesystem::path ours = "/opt/tool/VelmoraRunTime";
    // A process matches when its program path is the same, letter case included, and both its real
    // and its effective user id are ours. In the first row 12 and 13 both match, but only the
    // first found gets a signal. The rows with kNotFound expect an empty list, so nobody may be
    // signalled there.
    const struct {
        const char* what;
        std::vector<ProcessEntry> processes;
        EndResult result;
        std::vector<std::pair<pid_t, int>> signals;
    } cases[] = {
        {"another user's process before ours",
         {Running(11, other, other, ours), Running(12, me, me, ours), Running(13, me, me, ours)},
         EndResult::kEnded,
         {{12, SIGTERM}}},
        {"the same name in another folder, then ours",
         {Running(11, me, me, "/opt/other/VelmoraRunTime"), Running(12, me, me, ours)},
         EndResult::kEnded,
         {{12, SIGTERM}}},
        {"the same name in other folders only",
         {Running(11, me, me, "/opt/other/VelmoraRunTime"), Running(12, me, me, "/opt/tool/velmoraruntime")},
         EndResult::kNotFound,
         {}},
        {"another user's process only", {Running(11, other, other, ours)}, EndResult::kNotFound, {}},
        {"ours by real id, another's by effective id", {Running(11, me, other, ours)}, EndResult::kNotFound, {}},
        {"another's by real id, ours by effective id", {Running(11, other, me, ours)}, EndResult::kNotFound, {}},
        {"no program file known", {{11, me, me, {}}}, EndResult::kNotFound, {}},
    };
    for (const auto& c : cases) {
        // Made anew for each row, so that `sent` holds that row's signals alone.
        RecordingSignals signals({SIGTERM, SIGKILL});
        EXPECT_EQ(KillProcessByProgram(ours, c.processes, me, signals, 50ms), c.result) << c.what;
        EXPECT_EQ(signals.sent, c.signals) << c.what;
    }
}

TEST_F(FakeProcTest, AProcessThatIgnoresTheEndRequestIsKilled) {
    const std::filesystem::path ours = "/opt/tool/VelmoraRunTime";
    const std::vector<ProcessEntry> processes = {Running(21, me, me, ours)};
    RecordingSignals stubborn({SIGKILL});
    // SIGTERM goes out first. When the process has not ended after the 30 ms of grace, SIGKILL
    // follows, and the result tells the two ways apart.
    EXPECT_EQ(KillProcessByProgram(ours, processes, me, stubborn, 30ms), EndResult::kKilled);
    EXPECT_EQ(stubborn.sent, (std::vector<std::pair<pid_t, int>>{{21, SIGTERM}, {21, SIGKILL}}));

    RecordingSignals unkillable({});
    // Even SIGKILL can go without effect here, and the call must then return with kStillRunning
    // instead of waiting on.
    EXPECT_EQ(KillProcessByProgram(ours, processes, me, unkillable, 30ms), EndResult::kStillRunning);
    EXPECT_EQ(KillProcessByProgram("", processes, me, unkillable, 30ms), EndResult::kNotFound)
        << "an empty path names nothing";
}

// Programs this test starts, under names of its own choosing.
class StartedProgramsTest : public ::testing::Test {
protected:
    // TearDown runs before the members are destroyed, so the programs are stopped before their
    // folder is removed.
    TempFolder dir;
    // A pid must be taken out once its process is seen to have ended, because TearDown sends
    // SIGKILL to whatever is still listed.
    std::vector<pid_t> started;

    // Kills what the test started and has not seen end.
    void TearDown() override {
        for (pid_t pid : started) {
            SystemProcessSignals().Send(pid, SIGKILL);
            // Waits up to 500 times 10 ms, five seconds for each process, then goes on to the
            // next.
            for (int tries = 0; tries < 500 && !SystemProcessSignals().HasEnded(pid); ++tries) {
                std::this_thread::sleep_for(10ms);
            }
        }
    }

    // A copy of sleep(1) under the name, started to sleep a minute.
    pid_t StartSleeper(const std::string& name) {
        const auto program = dir / name;
        // copy_file throws when the target exists, so a name can be used once per test.
        std::filesystem::copy_file("/bin/sleep", program);
        const pid_t pid = LaunchProgram(program, {"60"});
        // LaunchProgram returns -1 on failure. That value must not get into the list: to kill(2),
        // pid -1 means all processes the user may signal.
        if (pid > 0) started.push_back(pid);
        return pid;
    }
    // The system's processes, narrowed to those this test started.
    std::vector<ProcessEntry> OwnProcesses() const {
        std::vector<ProcessEntry> processes = ListProcesses();
        // Keeps programs of the same name that were started elsewhere, such as by a parallel test,
        // out of reach of the kill.
        std::erase_if(processes, [&](const ProcessEntry& p) { return std::ranges::find(started, p.pid) == started.end(); });
        return processes;
    }
    static bool IsAlive(pid_t pid) { return !SystemProcessSignals().HasEnded(pid); }
};

TEST_F(StartedProgramsTest, TheProcessOfThatNameEndsAndOthersRun) {
    const pid_t decoy = StartSleeper("Decoy");
    const pid_t standIn = StartSleeper("VelmoraRunTime");
    ASSERT_GT(decoy, 0);
    ASSERT_GT(standIn, 0);
    // The program link appears once the new process has replaced its image.
    std::vector<ProcessEntry> processes;
    // Until the exec, the new process still shows the test's own program. The list is read again
    // in each round, and the last one is used below.
    for (int tries = 0; tries < 500; ++tries) {
        processes = OwnProcesses();
        const auto named = [](const ProcessEntry& p) { return p.executable.filename() == "VelmoraRunTime"; };
        if (std::ranges::count_if(processes, named) == 1) break;
        std::this_thread::sleep_for(10ms);
    }
    // The decoy is counted by its pid, so it does not matter whether its program link already
    // shows its own name.
    ASSERT_EQ(processes.size(), 2u);
    for (const ProcessEntry& process : processes) {
        EXPECT_EQ(process.realUid, ::getuid());
        EXPECT_EQ(process.effectiveUid, ::geteuid());
    }

    EXPECT_EQ(KillProcessByProgram(dir / "VelmoraRunTime", processes, ::getuid(), SystemProcessSignals()),
              EndResult::kEnded);
    // An assertion that stops the test: the pid may be dropped from `started` only when the
    // process has really ended.
    ASSERT_FALSE(IsAlive(standIn));
    std::erase(started, standIn);  // collected: its pid may go to another process now
    EXPECT_TRUE(IsAlive(decoy));
    // Takes a fresh list, as the earlier one still contains the ended process.
    EXPECT_EQ(KillProcessByProgram(dir / "VelmoraRunTime", OwnProcesses(), ::getuid(), SystemProcessSignals()),
              EndResult::kNotFound)
        << "nothing of that program is left";
}

TEST_F(StartedProgramsTest, AStartedProgramThatEndedIsCollected) {
    const auto program = dir / "quick";
    std::filesystem::copy_file("/bin/true", program);
    const pid_t pid = LaunchProgram(program);
    ASSERT_GT(pid, 0);
    const auto gone = [pid] {
        // An ended child keeps its /proc folder until its parent has waited for it, so the
        // collecting is repeated with each look.
        CollectEndedPrograms();
        return !std::filesystem::exists("/proc/" + std::to_string(pid));
    };
    EXPECT_TRUE(velmora::testing::WaitUntil(gone, 5s)) << "no zombie is left behind";
}

TEST_F(StartedProgramsTest, AProgramIsStartedWithItsArgumentsAndNoShell) {
    // The space in the file name checks that the program path is not split either.
    const auto script = dir / "echo args";
    // Writes each argument followed by a bar to a file named after the script, so the borders
    // between arguments can be seen.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.txt\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // A shell would split the first argument, run the second, end the command at the third and
    // expand the fourth to file names.
    const pid_t pid = LaunchProgram(script, {"a b", "$(touch injected)", ";", "*"});
    ASSERT_GT(pid, 0);
    started.push_back(pid);
    // The output may be read only when the script is done, or it could be missing or incomplete.
    for (int tries = 0; tries < 500 && IsAlive(pid); ++tries) std::this_thread::sleep_for(10ms);
    // If the script is still running, its pid stays listed so that TearDown ends it.
    if (!IsAlive(pid)) started.clear();
    std::ifstream in(dir / "echo args.txt");
    std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, "a b|$(touch injected)|;|*|");
    EXPECT_FALSE(std::filesystem::exists(dir / "injected"));
    // Looks here as well, because touch would create the file in the working directory of the
    // process and not beside the script.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "injected"));

    EXPECT_EQ(LaunchProgram(dir / "missing"), -1);
    std::ofstream(dir / "plain") << "not a program";
    EXPECT_EQ(LaunchProgram(dir / "plain"), -1) << "a file that is not executable is not started";
    // A directory usually has its execute bit set, so that bit alone does not make a path
    // startable.
    EXPECT_EQ(LaunchProgram(dir.Path()), -1);
}

}  // namespace
}  // namespace velmora::tool
