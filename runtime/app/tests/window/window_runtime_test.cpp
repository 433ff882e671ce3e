// The main window over the real runtime: lines from the web server's thread reach
// the log page, and a web command posted as the web services post it stops the
// web server and the runtime before the window ends.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "common/profile_store.h"
#include "run_time_host.h"
#include "support/runtime_process.h"
#include "support/wx_test_app.h"
#include "window_fixture.h"

namespace velmora::testing {
namespace {

bool Contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& text : texts) {
        if (text.find(part) != std::string::npos) return true;
    }
    return false;
}

TEST_F(WindowTest, AWebCommandEndsTheRealRuntimeThroughTheQuitPath) {
    const int port = PickFreePort();
    WriteRegDword(kRunTimeCompany, kRunTimeApplication, "WebServer", "Port", static_cast<uint32_t>(port));
    WriteRegString(kRunTimeCompany, kRunTimeApplication, "Database", "Folder", folder.string());
    // A project only for its Modbus port, so nothing binds the default one.
    const auto project = folder / "empty.zvp";
    std::ofstream(project) << "<KVZ Version=\"1\" Port=\"" << PickFreePort() << "\"><Vars/><JSs/></KVZ>";
    WriteRegString(kToolCompany, kToolApplication, "Recent File List", "File1", project.string());
    CRunTimeHost runtime;
    CDlgMain& main = Open(runtime);
    runtime.SetShell(&main);
    const std::string listening = "Web server listening on port " + std::to_string(port);
    ASSERT_TRUE(PumpUntil([&] { return Contains(LogColumn(2), listening); })) << "the web server thread's line";
    EXPECT_TRUE(Contains(LogColumn(2), "Web Server Listening Port:" + std::to_string(port)));

    std::thread web([&main] { static_cast<IRunTimeShell&>(main).PostWebCommand(0); });
    web.join();
    ASSERT_TRUE(PumpUntil([&] { return Closed(); }));
    EXPECT_FALSE(AcceptsConnections(port)) << "the web server still listens after quit";
    runtime.SetShell(nullptr);
}

}  // namespace
}  // namespace velmora::testing
