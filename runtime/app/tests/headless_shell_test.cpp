// The headless shell runs posted requests on its own thread and takes the quit
// path for web commands 0 and 3 and for SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "headless_shell.h"
#include "host/pending_network.h"
#include "support/host_action_test.h"

namespace velmora {
namespace {

using HeadlessShell = testing::HostActionTest;

TEST_F(HeadlessShell, RunsPostedRequestsInOrderUntilAQuittingCommand) {
    CHeadlessShell shell(folder);
    std::ofstream(folder / "Accepter.xml") << "active";
    SetPendingNetwork(1, {"192.168.1.5", "255.255.255.0", "192.168.1.1"});
    IRunTimeShell& posted = shell;
    std::thread web([&] {
        posted.PostWebCommand(1);
        posted.PostApplyNetwork();
        posted.PostWebCommand(3);  // no uploaded file: keeps running
        posted.PostWebCommand(2);
        posted.PostWebCommand(0);
        posted.PostWebCommand(1);  // after the quit: never run
    });
    shell.WaitForQuit();
    web.join();
    EXPECT_EQ(host->Actions(),
              (std::vector<std::string>{"Reboot", "SetIPAddress 192.168.1.5 255.255.255.0 192.168.1.1"}));
    EXPECT_FALSE(std::filesystem::exists(folder / "Accepter.xml"));
}

TEST_F(HeadlessShell, CommandThreeQuitsOnceTheUploadedFileIsTaken) {
    CHeadlessShell shell(folder);
    std::ofstream(folder / "www" / "Accepter.xml") << "uploaded";
    std::thread web([&] { shell.PostWebCommand(3); });
    shell.WaitForQuit();
    web.join();
    EXPECT_TRUE(std::filesystem::exists(folder / "Accepter.xml"));
}

TEST_F(HeadlessShell, TerminationSignalQuits) {
    CHeadlessShell shell(folder);
    const pthread_t self = pthread_self();
    std::thread sender([self] { pthread_kill(self, SIGTERM); });
    shell.WaitForQuit();
    sender.join();
    EXPECT_TRUE(host->Actions().empty());
}

}  // namespace
}  // namespace velmora
