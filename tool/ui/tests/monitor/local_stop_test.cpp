// Stop Monitor in local mode sends the runtime its stop command without
// holding the window: at once while the runtime is paused (SIGSTOP) with the
// command waiting for its reply, and the runtime still ends once it resumes.
#include <signal.h>
#include <sys/wait.h>

#include "app/soap_stop_command.h"
#include "monitored_runtime.h"

namespace velmora::tool::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The program's stop command, sent to the test's runtime whatever port the
// web-port choice names; records what it was asked, answered and how long
// it took.
class CStopAtRunTime : public IStopCommand {
public:
    bool SendStopCommand(const std::string& host, int port) override {
        asked.emplace_back(host, port);
        const auto start = Clock::now();
        answers.push_back(stop.SendStopCommand(host, runtimePort));
        took = Clock::now() - start;
        return answers.back();
    }
    CSoapStopCommand stop;
    int runtimePort = 0;
    std::vector<std::pair<std::string, int>> asked;
    std::vector<bool> answers;
    Clock::duration took{};
};

class LocalStopTest : public MonitoredRunTimeTest {
protected:
    LocalStopTest() { stopCommand = &command; }
    void SetUp() override {
        MonitoredRunTimeTest::SetUp();
        if (HasFatalFailure()) return;
        command.runtimePort = runtime.WebPort();
        doc->Model().Servers.WhichPort = 1;
        doc->SetLocalMode(true);
    }
    bool RunTimeEnded() {
        const int status = runtime.WaitForExit(20s);
        return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    CStopAtRunTime command;
};

TEST_F(LocalStopTest, TheStopCommandGoesToTheWebPortChoiceAndEndsTheRunTime) {
    doc->StartMonitor();
    doc->StopMonitor();
    EXPECT_EQ(command.asked, (std::vector<std::pair<std::string, int>>{{"127.0.0.1", 81}}));
    EXPECT_TRUE(RunTimeEnded()) << runtime.Output();
}

TEST_F(LocalStopTest, StopMonitorReturnsAtOnceWhileTheRunTimeIsPausedAndTheStopStillLands) {
    doc->StartMonitor();
    ASSERT_EQ(kill(runtime.Pid(), SIGSTOP), 0);

    const auto start = Clock::now();
    doc->StopMonitor();
    const auto took = Clock::now() - start;
    EXPECT_LT(took, 1500ms) << "the stop waits 500 ms for the monitor, then briefly for the reply (10 s before)";
    EXPECT_FALSE(doc->IsMonitoring());
    EXPECT_LT(command.took, 1s) << "the stop command alone";
    ASSERT_EQ(command.answers, std::vector<bool>{false}) << "no answer from a paused runtime";

    ASSERT_EQ(kill(runtime.Pid(), SIGCONT), 0);
    EXPECT_TRUE(RunTimeEnded()) << "the stop waiting for its reply reaches the runtime once it resumes";
}

}  // namespace
}  // namespace velmora::tool::testing
