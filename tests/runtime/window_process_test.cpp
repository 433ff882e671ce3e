// The real program on a display: with its window it quits on SIGTERM, and on
// SetCommand from a SOAP client, through the quit path with exit code 0; with
// --headless it logs to standard output even though a display is there.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "http_client.h"
#include "support/runtime_process.h"
#include "support/wait_until.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// A project only for its Modbus port, so nothing binds the default one.
void WriteEmptyProject(CRunTimeProcess& runtime) {
    runtime.WriteProject("<KVZ Version=\"1\" Port=\"" + std::to_string(PickFreePort()) + "\"><Vars/><JSs/></KVZ>");
}

bool ExitedCleanly(int status) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// SetCommand with the action, posted by curl as the configuration tool posts it.
std::string SetCommand(int port, int action) {
    const std::string body =
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
        "<SetCommand szFirmWare=\"Velmora\" nActionID=\"" + std::to_string(action) +
        "\"/></soap:Body></soap:Envelope>";
    return www::test::RunCurl({"-s", "--max-time", "10", "-H", "Content-Type: text/xml; charset=utf-8", "--data",
                               body, "http://127.0.0.1:" + std::to_string(port) + "/soap/SetCommand"});
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RunTimeWithADisplay, TheWindowProgramQuitsCleanlyOnSigterm) {
    CRunTimeProcess runtime;
    WriteEmptyProject(runtime);
    ASSERT_TRUE(runtime.StartWindow(60s)) << runtime.Output();
    EXPECT_EQ(runtime.Output().find("Web Server Listening Port:"), std::string::npos)
        << "log lines go to the window, not to standard output";
    const int status = runtime.Terminate(60s);
    EXPECT_TRUE(ExitedCleanly(status)) << status << runtime.Output();
    EXPECT_FALSE(AcceptsConnections(runtime.WebPort()));
}

TEST(RunTimeWithADisplay, SetCommandFromASoapClientRunsOnTheWindowAndQuits) {
    CRunTimeProcess runtime;
    WriteEmptyProject(runtime);
    const auto record = runtime.Folder() / "host-actions.txt";
    runtime.SetRunTimeSetting("Host", "Recorder", record.string());
    ASSERT_TRUE(runtime.StartWindow(60s)) << runtime.Output();

    EXPECT_NE(SetCommand(runtime.WebPort(), 1).find("SetCommandResponse"), std::string::npos);
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(record) == "Reboot\n"; }, 10s)) << ReadFile(record);
    EXPECT_TRUE(AcceptsConnections(runtime.WebPort())) << "a reboot request leaves the program running";

    EXPECT_NE(SetCommand(runtime.WebPort(), 0).find("SetCommandResponse"), std::string::npos);
    EXPECT_TRUE(ExitedCleanly(runtime.WaitForExit(60s))) << runtime.Output();
    EXPECT_FALSE(AcceptsConnections(runtime.WebPort()));
}

TEST(RunTimeWithADisplay, TheHeadlessSwitchWins) {
    CRunTimeProcess runtime;
    WriteEmptyProject(runtime);
    runtime.KeepDisplay();
    runtime.SetArguments({"--headless"});
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    EXPECT_TRUE(ExitedCleanly(runtime.Terminate())) << runtime.Output();
}

}  // namespace
}  // namespace velmora::testing
