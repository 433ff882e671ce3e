// The main window while it monitors a real runtime, on a desktop: it keeps
// taking clicks and keys, the commands that stay usable while monitoring are
// reachable through the menus, Stop Monitor ends it, and the close box still
// ends the window through its closing steps. In local mode the runtime is
// the one of the tool's own folder, on the port its profile names.
#include <wx/uiaction.h>

#include <fstream>
#include <sstream>

#include "desktop_window.h"
#include "frame/command_ids.h"
#include "monitor/monitor_session.h"
#include "nodes/channel_node.h"
#include "common/profile_store.h"
#include "process/process_control.h"
#include "support/own_program_folder.h"
#include "support/runtime_process.h"
#include "support/window_manager.h"
#include "support/wx_test_app.h"
#include "ui_fixture.h"

namespace velmora::tool::testing {
namespace {

using namespace std::chrono_literals;
using velmora::testing::PumpFor;
using velmora::testing::PumpUntil;

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class MonitoringWindowTest : public UiTest {
protected:
    // The sample project served by the runtime, monitored as a remote gateway.
    CMainFrame& OpenMonitored() {
        CMainFrame& main = OpenFrame();
        const std::filesystem::path project = WriteSampleProject("sample.zvp");
        EXPECT_TRUE(Doc().OnOpenDocument(project));
        runtime.WriteProject(ReadAll(project));
        EXPECT_TRUE(runtime.Start()) << runtime.Output();
        Doc().SetLocalMode(false);
        Doc().Model().Settings.GatewayIP = "127.0.0.1";
        main.Monitor().Source().SetGatewayPort(static_cast<uint16_t>(runtime.WebPort()));
        main.ProjectTree().ExpandAll();
        return main;
    }
    CDeviceNode& Pump() { return *Doc().FindDriver("Plant")->Channels().GetAt(0)->Devices().GetAt(0); }

    // A left click on the middle of a tree node's label.
    void ClickNode(CMainFrame& main, const CProjectNode& node) {
        wxRect rect;
        ASSERT_TRUE(main.ProjectTree().GetBoundingRect(main.ProjectTree().ItemOf(node), rect, true));
        wxUIActionSimulator mouse;
        mouse.MouseMove(main.ProjectTree().ClientToScreen(rect.GetPosition() + rect.GetSize() / 2));
        PumpFor(100ms);
        mouse.MouseClick();
    }

    velmora::testing::CWindowManager windowManager;
    velmora::testing::CRunTimeProcess runtime;
};

TEST_F(MonitoringWindowTest, TheWindowTakesInputWhileMonitoringAndStopMonitorAndTheCloseBoxWork) {
    ASSERT_TRUE(windowManager.Running());
    CMainFrame& main = OpenMonitored();
    ASSERT_TRUE(ClickMenuItem(main, ID_START_MONITOR));
    ASSERT_TRUE(Doc().IsMonitoring());
    PumpFor(500ms);  // idle updates, first values

    EXPECT_TRUE(main.IsEnabled());
    for (wxWindow* pane : std::initializer_list<wxWindow*>{&main.ProjectTree(), &main.TagView(), &main.EventView(),
                                                           main.GetMenuBar(), main.GetStatusBar()})
        EXPECT_TRUE(pane->IsEnabled()) << pane->GetClassInfo()->GetClassName();
    for (std::size_t i = 0; i < main.GetMenuBar()->GetMenuCount(); ++i)
        EXPECT_TRUE(main.GetMenuBar()->IsEnabledTop(i)) << main.GetMenuBar()->GetMenuLabelText(i);

    // The views still take clicks: the device's tags appear.
    ClickNode(main, Pump());
    EXPECT_TRUE(PumpUntil([&] { return Doc().GetCurrentNode() == &Pump(); }, 5s));
    EXPECT_EQ(main.TagView().GetItemCount(), 2);
    velmora::testing::PumpFor(1500ms);  // values arrive
    SaveScreen("monitoring_window");

    // Reachable while monitoring (the frame display, the variables and the
    // help as well), refused: editing.
    for (int id : {ID_TAG_SHOW_FRAME, ID_LOG_ERRORS_ONLY, ID_SHOW_HEX, ID_APP_ABOUT})
        EXPECT_TRUE(MenuItemEnabled(main, id)) << id;
    for (int id : {ID_NEW_DRIVER, ID_FILE_OPEN, ID_START_MONITOR}) EXPECT_FALSE(MenuItemEnabled(main, id)) << id;

    ASSERT_TRUE(ClickMenuItem(main, ID_STOP_MONITOR));
    EXPECT_FALSE(Doc().IsMonitoring());
    EXPECT_TRUE(MenuItemEnabled(main, ID_NEW_DRIVER));

    ASSERT_TRUE(ClickMenuItem(main, ID_START_MONITOR));
    PumpFor(300ms);
    PressCloseBox(main);
    EXPECT_TRUE(PumpUntil([this] { return !frame; }, 10s)) << "the close box ends the window while monitoring";
    EXPECT_FALSE(Doc().IsMonitoring()) << "closing stops monitoring";
}

struct OwnProgram {
    OwnProgramFolder program;
};

// Local mode: the tool's folder is the test's own, holding a copy of the
// runtime; a program of the same name runs from another folder.
class LocalMonitoringTest : protected OwnProgram, public UiTest {
protected:
    LocalMonitoringTest() : UiTest(program.Path()) {}
    void SetUp() override {
        UiTest::SetUp();
        std::filesystem::create_directories(folder / "other");
        std::filesystem::copy_file("/bin/sleep", folder / "other" / "VelmoraRunTime");
        elsewhere = LaunchProgram(folder / "other" / "VelmoraRunTime", {"60"});
        ASSERT_GT(elsewhere, 0);
        WriteRegDword(kRunTimeCompany, kRunTimeApplication, "WebServer", "Port",
                      static_cast<uint32_t>(velmora::testing::PickFreePort()));
    }
    void TearDown() override {
        UiTest::TearDown();
        for (pid_t pid : {elsewhere, RunTimePid()}) {
            if (pid <= 0) continue;
            kill(pid, SIGKILL);
            PumpUntil([pid] {
                CollectEndedPrograms();
                return Gone(pid);
            }, 5s);
        }
    }
    // The runtime started from the test's program folder, or -1.
    pid_t RunTimePid() const {
        for (const ProcessEntry& process : ListProcesses())
            if (process.executable == program.Program()) return process.pid;
        return -1;
    }
    static bool Gone(pid_t pid) { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }
    bool LogMentions(const std::string& text) {
        bool found = false;
        for (std::size_t i = 0; i < frame->EventView().LineCount(); ++i) {
            if (frame->EventView().Line(i).text.find(text) == std::string::npos) continue;
            ADD_FAILURE() << frame->EventView().Line(i).text;
            found = true;
        }
        return found;
    }

    pid_t elsewhere = -1;
};

TEST_F(LocalMonitoringTest, StartMonitorRunsTheToolFoldersRunTimeOnItsPortAndStopEndsAndCollectsIt) {
    ASSERT_EQ(programFolder, program.Path()) << "never the build's runtime, which other tests run";
    CMainFrame& main = OpenFrame();
    ASSERT_TRUE(Doc().OnOpenDocument(WriteSampleProject("sample.zvp")));
    Doc().Model().Servers.Port = velmora::testing::PickFreePort();
    Doc().Model().Servers.WhichPort = 2;  // 8080: not where this runtime listens
    Doc().SetLocalMode(true);
    {
        // The runtime started now runs headless, without a window of its own.
        const std::string display = wxGetenv("DISPLAY");
        wxUnsetEnv("DISPLAY");
        EXPECT_TRUE(ClickMenuItem(main, ID_START_MONITOR));
        wxSetEnv("DISPLAY", display);
    }
    pid_t runtime = -1;
    ASSERT_TRUE(PumpUntil([&] { return (runtime = RunTimePid()) > 0; }, 10s));
    const int webPort = static_cast<int>(ReadRunTimeDword("WebServer", "Port", 0));
    ASSERT_TRUE(PumpUntil([&] { return velmora::testing::AcceptsConnections(webPort); }, 20s));
    PumpFor(300ms);
    main.EventView().ClearMessages();  // polls made while the runtime was starting
    PumpFor(3s);                       // several polls
    EXPECT_FALSE(LogMentions("Failed to call")) << "the monitor reads the port the runtime serves";
    EXPECT_FALSE(Gone(elsewhere)) << "a program of that name elsewhere is not the tool's runtime";

    EXPECT_TRUE(ClickMenuItem(main, ID_STOP_MONITOR));
    EXPECT_TRUE(PumpUntil([&] { return Gone(runtime); }, 20s)) << "the stop command ended it and it was collected";
    EXPECT_FALSE(Gone(elsewhere));
}

}  // namespace
}  // namespace velmora::tool::testing
