// Local monitoring of a runtime whose profile's web port is taken by another
// program: the runtime serves the next free port and records it beside its
// profile; the tool's local calls and the URLs its event lines name follow
// the record while that runtime runs.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "common/web_port.h"
#include "gateway_under_test.h"
#include "monitor/monitor_thread.h"
#include "support/event_capture.h"
#include "support/recording_source.h"
#include "support/runtime_process.h"
#include "support/taken_port.h"
#include "support/wait_until.h"
#include "transport/soap_target.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kWhichPort = 2;  // 8080, which the profile's port overrides

// The tool on this PC reads the profile the runtime runs with.
class ScopedConfigHome {
public:
    explicit ScopedConfigHome(const std::filesystem::path& folder) {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) m_old = old;
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~ScopedConfigHome() {
        if (m_old) {
            ::setenv("XDG_CONFIG_HOME", m_old->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }

private:
    std::optional<std::string> m_old;
};

int LoggedWebPort(const std::string& output) {
    const std::string line = "Web Server Listening Port:";
    const size_t at = output.find(line);
    return at == std::string::npos ? 0 : std::atoi(output.c_str() + at + line.size());
}

TEST(LocalRunTimePort, LocalMonitoringCallsThePortTheRunTimeServesWhileItRuns) {
    CRunTimeProcess runtime;
    CTakenPort taken(runtime.WebPort());
    ASSERT_TRUE(taken.Taken());
    runtime.SetRunTimeSetting("WebServer", "BindAddress", "127.0.0.1");
    runtime.WriteProject("<KVZ Version=\"1\" Port=\"" + std::to_string(PickFreePort()) + "\" WhichPort=\"" +
                         std::to_string(kWhichPort) + "\"><Vars>" + MemoryTag("Mem", 2, 1) + "</Vars><JSs/></KVZ>");
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    const int served = LoggedWebPort(runtime.Output());
    ASSERT_GT(served, runtime.WebPort()) << runtime.Output();
    const ScopedConfigHome home(runtime.Folder());

    client::testing::CRecordingSource source;
    source.target = {true, kWhichPort, "192.0.2.1", 80};
    source.shown = {"Mem"};
    source.known = {"Mem"};
    EXPECT_EQ(client::ModeSoapUrl(source.target), "http://127.0.0.1:" + std::to_string(served) + "/soap")
        << "the URL that the monitor's event lines name";
    tool::testing::EventCapture capture;
    client::CMonitorThread monitor(source);
    ASSERT_TRUE(monitor.Start());
    EXPECT_TRUE(WaitUntil([&] { return source.Value("Mem").quality == client::kQualityGood; }, 15s))
        << "no value from the runtime on port " << served;
    monitor.Stop();
    for (const std::string& text : capture.Texts()) {
        EXPECT_EQ(text.find("Failed to call"), std::string::npos) << text;
    }

    // Once it has ended the record is gone and the profile's port is called again.
    const int status = runtime.Terminate();
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << runtime.Output();
    EXPECT_FALSE(std::filesystem::exists(ServedWebPortRecord()));
    EXPECT_EQ(client::ResolveDestination(source.target, true).port, runtime.WebPort());
}

TEST(LocalRunTimePort, ARecordLeftByAKilledRunTimeIsNotFollowed) {
    CRunTimeProcess runtime;
    CTakenPort taken(runtime.WebPort());
    ASSERT_TRUE(taken.Taken());
    runtime.WriteProject("<KVZ Version=\"1\" Port=\"" + std::to_string(PickFreePort()) + "\" WhichPort=\"" +
                         std::to_string(kWhichPort) + "\"><Vars/><JSs/></KVZ>");
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    const int served = LoggedWebPort(runtime.Output());
    const ScopedConfigHome home(runtime.Folder());
    const client::SoapTarget target{true, kWhichPort, "192.0.2.1", 80};
    EXPECT_EQ(client::ResolveDestination(target, true).port, served);
    runtime.Kill();
    ASSERT_TRUE(std::filesystem::exists(ServedWebPortRecord())) << "a killed runtime leaves its record";
    EXPECT_EQ(client::ResolveDestination(target, true).port, runtime.WebPort());
}

}  // namespace
}  // namespace velmora::testing
