/*
 * Drives the main frame through its commands and menus and reads the outcome back from the status
 * panes, the menu bar, the document model, saved projects and the stored profile. A test puts the
 * document into its starting state, calls OpenFrame, then runs a command. Modal dialogs are
 * answered by wxTEST_DIALOG expectations, whose lambdas fill in the controls and return the id the
 * dialog ends with. Panes and check marks may catch up only on idle or update events, so several
 * tests pump events before reading them.
 */
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "app/ui_strings.h"
#include "common/language_table.h"
#include "common/profile_store.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/dlg_language.h"
#include "dialogs/dlg_modbus_rtu.h"
#include "dialogs/dlg_modbus_tcp.h"
#include "frame/command_ids.h"
#include "desktop_window.h"
#include "log/event_log.h"
#include "projectfile/project_file.h"
#include "support/wx_test_app.h"
#include "ui_fixture.h"

namespace velmora::tool::testing {
namespace {

using velmora::testing::PumpFor;
using velmora::testing::PumpUntil;

// Gives null both for an unknown id and for a control of another class, so
// FrameShowsItsPanesAndStatus can use it as a check of presence and type. The dialog tests
// dereference the result at once and need the exact control type.
template <class T>
T* Find(wxWindow& parent, int id) {
    return dynamic_cast<T*>(parent.FindWindow(id));
}

TEST_F(UiTest, FrameShowsItsPanesAndStatus) {
    CMainFrame& main = OpenFrame();
    EXPECT_TRUE(Find<wxTreeCtrl>(main, IDC_PROJECT_TREE));
    EXPECT_TRUE(Find<wxListCtrl>(main, IDC_TAG_VIEW));
    EXPECT_TRUE(Find<CEventView>(main, IDC_EVENT_VIEW));
    ASSERT_EQ(main.GetStatusBar()->GetFieldsCount(), CMainFrame::kPaneCount);
    EXPECT_EQ(Pane(CMainFrame::kPanePrompt), "Ready");
    EXPECT_EQ(Pane(CMainFrame::kPaneMode), "Monitor Mode:Remote GateWay 192.168.1.88");
    EXPECT_EQ(Pane(CMainFrame::kPaneTagCount), "Total Items:0");
    EXPECT_EQ(Pane(CMainFrame::kPaneTagLimit), "Valid Items:2048");
    // Each pane is as wide as its text.
    wxRect mode;
    main.GetStatusBar()->GetFieldRect(CMainFrame::kPaneMode, mode);
    EXPECT_GE(mode.width, main.GetStatusBar()->GetTextExtent(main.GetStatusBar()->GetStatusText(1)).x);
    velmora::testing::SaveScreenshot(main, "tool_main_frame");
}

TEST_F(UiTest, StatusPanesFollowTheState) {
    CMainFrame& main = OpenFrame();
    Doc().SetLocalMode(true);
    // The limit changes behind the frame's back, so RefreshStatus is called by hand before the
    // panes are read.
    state.tagLimit = 4096;
    main.RefreshStatus();
    EXPECT_EQ(Pane(CMainFrame::kPaneMode), "Monitor Mode:Local PC");
    EXPECT_EQ(Pane(CMainFrame::kPaneTagLimit), "Valid Items:4096");
    // The menu command flips it back and stores it.
    main.RunCommand(ID_REMOTE_GATEWAY);
    EXPECT_FALSE(Doc().IsLocalMode());
    // The default of 9 is neither 0 nor 1, so a value that was never written cannot pass for a
    // stored 0.
    EXPECT_EQ(ReadRegDword(kToolCompany, kToolApplication, "Setting", "LocalMode", 9), 0u);
    // The model and the profile change within the command, while the pane text is given time to
    // follow through the event loop.
    ASSERT_TRUE(PumpUntil([&] { return Pane(CMainFrame::kPaneMode).find("Remote GateWay") != std::string::npos; }));
}

TEST_F(UiTest, FirstActivationLogsTheWebPortOnce) {
    // Set before the frame opens, because the first activation logs the port: choice 1 gives 81 in
    // the line below.
    Doc().Model().Servers.WhichPort = 1;
    CMainFrame& main = OpenFrame();
    ASSERT_TRUE(PumpUntil([&] { return main.EventView().LineCount() == 1; }));
    EXPECT_EQ(main.EventView().Line(0).text, "Local Web Server Listening Port:81");
    main.ActivateFrame();
    // A second line could arrive late, so the count is read again only after events have run for a
    // while.
    PumpFor(std::chrono::milliseconds(250));
    EXPECT_EQ(main.EventView().LineCount(), 1u);
}

TEST_F(UiTest, CommandsEnableByState) {
    CMainFrame& main = OpenFrame();
    ASSERT_TRUE(WaitForLines(1));  // the web port line
    // The steps build on each other, and each action runs before its own checks. The document
    // modified in step 1 is still modified in step 3, so Save is off there because of monitoring
    // alone. Step 0 needs the logged line waited for above: clearing and saving the log are
    // enabled only while there are messages.
    const std::vector<std::pair<std::function<void()>, std::vector<std::pair<int, bool>>>> steps = {
        {[] {}, {{ID_FILE_SAVE, false}, {ID_CLEAR_MESSAGES, true}, {ID_SAVE_LOG, true}, {ID_MODBUS_TCP, true}}},
        {[&] { Doc().SetModified(true); }, {{ID_FILE_SAVE, true}}},
        {[&] { main.EventView().ClearMessages(); }, {{ID_CLEAR_MESSAGES, false}, {ID_SAVE_LOG, false}}},
        {[&] { Doc().StartMonitor(); },
         {{ID_MODBUS_TCP, false},
          {ID_MODBUS_RTU1, false},
          {ID_FILE_NEW, false},
          {ID_FILE_SAVE, false},
          {ID_LANGUAGE, false},
          {ID_APP_ABOUT, true},
          {ID_LOG_ERRORS_ONLY, true},
          {ID_HELP_CONTENTS, true}}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].first();
        for (const auto& [id, enabled] : steps[i].second)
            EXPECT_EQ(main.IsCommandEnabled(id), enabled) << "step " << i << " command " << id;
    }
    // A refused command does nothing: no dialog opens.
    bool shown = false;
    wxTEST_DIALOG(main.RunCommand(ID_MODBUS_TCP), NoDialog(shown));
    EXPECT_FALSE(shown);
    EXPECT_EQ(Doc().Model().Servers.Port, 502);
}

TEST_F(UiTest, MenuChecksFollowServersAndFilter) {
    CMainFrame& main = OpenFrame();
    // The settings count from 0 and the commands from 1, so Rtu[1] is the server behind
    // ID_MODBUS_RTU2.
    Doc().Model().Servers.Rtu[1].EnablePort = 1;
    main.RunCommand(ID_LOG_ERRORS_ONLY);
    // Runs the update handlers at once; the check marks would otherwise wait for idle time.
    main.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxMenuBar& bar = *main.GetMenuBar();
    EXPECT_FALSE(bar.IsChecked(ID_MODBUS_RTU1));
    EXPECT_TRUE(bar.IsChecked(ID_MODBUS_RTU2));
    EXPECT_TRUE(bar.IsChecked(ID_LOG_ERRORS_ONLY));
    EXPECT_TRUE(bar.IsChecked(ID_REMOTE_GATEWAY));
    EXPECT_FALSE(bar.IsChecked(ID_LOCAL_PC));
}

TEST_F(UiTest, TcpDialogStoresThePortIntoTheProject) {
    CMainFrame& main = OpenFrame();
    // The lambda runs in place of the user. It returns wxID_OK only if TakeValues accepts the
    // text, so a refused port would end as a cancel and leave 502 in the model.
    wxTEST_DIALOG(main.RunCommand(ID_MODBUS_TCP), ExpectDialog<CDlgModbusTCP>([](CDlgModbusTCP& dialog) {
                      EXPECT_EQ(Find<wxTextCtrl>(dialog, IDC_TCP_PORT)->GetValue(), "502");
                      Find<wxTextCtrl>(dialog, IDC_TCP_PORT)->SetValue("1502");
                      return dialog.TakeValues() ? wxID_OK : wxID_CANCEL;
                  }));
    EXPECT_EQ(Doc().Model().Servers.Port, 1502);
    EXPECT_TRUE(Doc().IsModified());
    // Reading the saved file back shows that the port reaches the project on disk and not just the
    // open document.
    ASSERT_TRUE(Doc().DoSave(folder / "tcp.zvp"));
    EXPECT_EQ(LoadProject(folder / "tcp.zvp")->Servers.Port, 1502);
}

TEST_F(UiTest, TcpDialogRefusesTheWebPort) {
    CMainFrame& main = OpenFrame();
    for (const char* good : {"502", "8080", "65535"}) {
        // The dialog is never shown here: TakeValues reads the controls directly, and Port() gives
        // the result.
        CDlgModbusTCP dialog(&main, 502);
        Find<wxTextCtrl>(dialog, IDC_TCP_PORT)->SetValue(good);
        EXPECT_TRUE(dialog.TakeValues()) << good;
        EXPECT_EQ(dialog.Port(), std::stoul(good)) << good;
    }
    // Port 80 lies within 1 to 65535 and has a message of its own. Text that is empty or no number
    // shares the range message with 0 and 70000.
    const struct {
        const char* text;
        const char* message;
    } refused[] = {{"80", "Port 80 is kept for the web server, please enter another port."},
                   {"", "Please enter a port between 1 and 65535."},
                   {"abc", "Please enter a port between 1 and 65535."},
                   {"0", "Please enter a port between 1 and 65535."},
                   {"70000", "Please enter a port between 1 and 65535."}};
    for (const auto& c : refused) {
        CDlgModbusTCP dialog(&main, 502);
        Find<wxTextCtrl>(dialog, IDC_TCP_PORT)->SetValue(c.text);
        std::string message;
        // Starts as true, so the check for false passes only if TakeValues ran and refused.
        bool taken = true;
        wxTEST_DIALOG(taken = dialog.TakeValues(), ExpectMessage(message, wxID_OK));
        EXPECT_FALSE(taken) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
        // A refused entry leaves the port the dialog was built with.
        EXPECT_EQ(dialog.Port(), 502u);
    }
}

TEST_F(UiTest, RtuDialogStoresAllSixSettings) {
    CMainFrame& main = OpenFrame();
    wxTEST_DIALOG(main.RunCommand(ID_MODBUS_RTU3), ExpectDialog<CDlgModbusRTU>([](CDlgModbusRTU& dialog) {
                      EXPECT_FALSE(Find<wxChoice>(dialog, IDC_RTU_PORT)->IsEnabled());
                      auto* enable = Find<wxCheckBox>(dialog, IDC_RTU_ENABLE);
                      enable->SetValue(true);
                      // SetValue changes the box without sending an event, so the click is sent by
                      // hand; the handler it reaches enables the port choice.
                      wxCommandEvent click(wxEVT_CHECKBOX, IDC_RTU_ENABLE);
                      click.SetEventObject(enable);
                      enable->GetEventHandler()->ProcessEvent(click);
                      EXPECT_TRUE(Find<wxChoice>(dialog, IDC_RTU_PORT)->IsEnabled());
                      // The settings hold the positions of the choices, not their texts:
                      // selections 6, 10, 0, 2 and 2 come back below as the same numbers, after
                      // the 1 of the enable box.
                      Find<wxChoice>(dialog, IDC_RTU_PORT)->SetSelection(6);
                      Find<wxChoice>(dialog, IDC_RTU_BAUD)->SetSelection(10);
                      Find<wxChoice>(dialog, IDC_RTU_DATABITS)->SetSelection(0);
                      Find<wxChoice>(dialog, IDC_RTU_STOPBITS)->SetSelection(2);
                      Find<wxChoice>(dialog, IDC_RTU_PARITY)->SetSelection(2);
                      return dialog.TakeValues() ? wxID_OK : wxID_CANCEL;
                  }));
    EXPECT_TRUE(Doc().IsModified());
    ASSERT_TRUE(Doc().DoSave(folder / "rtu.zvp"));
    const auto saved = LoadProject(folder / "rtu.zvp");
    // The open document and the reloaded file must agree. Server 3 is Rtu[2], and server 1 is
    // checked to have stayed off.
    for (const CProjectModel* model : {&Doc().Model(), saved.get()}) {
        const CRtuServerSettings& server = model->Servers.Rtu[2];
        EXPECT_EQ((std::array{server.EnablePort, server.ComPort, server.BaudRate, server.DataBits, server.StopBits,
                              server.Paritybits}),
                  (std::array{1, 6, 10, 0, 2, 2}));
        EXPECT_EQ(model->Servers.Rtu[0].EnablePort, 0);
    }
    main.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(main.GetMenuBar()->IsChecked(ID_MODBUS_RTU3));
}

TEST_F(UiTest, RtuDialogRefusesATakenPort) {
    CMainFrame& main = OpenFrame();
    // Each pair is the enable flag and the port position: server 1 holds position 0, server 2 is
    // off and server 3 holds position 4, which the messages call COM5.
    std::array<CRtuServerSettings, 3> servers{{{1, 0}, {0, 0}, {1, 4}}};
    const auto noChannel = [](int) { return std::optional<std::string>(); };
    const auto channelOnCom5 = [](int port) {
        return port == 4 ? std::optional<std::string>("serialframe.Line5") : std::nullopt;
    };
    const struct {
        const char* what;
        int number;
        bool enable;
        int port;
        CDlgModbusRTU::SerialChannelFinder finder;
        // In the server messages the first number is the holder and the second the server being
        // edited, so server 2 choosing position 0 gives "Port1 already occupied by  port2". In the
        // last case server 3 keeps position 4, because its own entry is no conflict. With a serial
        // channel on that same position it is refused, while a server that is not enabled may name
        // it freely.
        const char* message;  // empty: accepted
    } cases[] = {
        {"server 2 on server 1's port", 2, true, 0, noChannel, "Port1 already occupied by  port2"},
        {"server 1 on server 3's port", 1, true, 4, noChannel, "Port3 already occupied by  port1"},
        {"serial channel first", 3, true, 4, channelOnCom5, "COM5 already occupied by 'serialframe.Line5'"},
        {"disabled shares any port", 2, false, 4, channelOnCom5, ""},
        {"free port", 2, true, 1, channelOnCom5, ""},
        {"its own port", 3, true, 4, noChannel, ""},
    };
    for (const auto& c : cases) {
        CDlgModbusRTU dialog(&main, c.number, servers, c.finder);
        Find<wxCheckBox>(dialog, IDC_RTU_ENABLE)->SetValue(c.enable);
        Find<wxChoice>(dialog, IDC_RTU_PORT)->SetSelection(c.port);
        std::string message;
        bool taken = false;
        // An accepted case runs under NoDialog, so an unexpected message box is noticed even if
        // TakeValues returns true.
        if (*c.message) {
            wxTEST_DIALOG(taken = dialog.TakeValues(), ExpectMessage(message, wxID_OK));
        } else {
            bool shown = false;
            wxTEST_DIALOG(taken = dialog.TakeValues(), NoDialog(shown));
            EXPECT_FALSE(shown) << c.what;
        }
        EXPECT_EQ(taken, !*c.message) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
}

TEST_F(UiTest, LanguageDialogRelabelsMenusAndStatus) {
    ASSERT_EQ(ToolLanguage().ListLanguages().size(), 2u) << "English and the built zh_CN catalog";
    CMainFrame& main = OpenFrame();
    // The list starts with English, so position 1 is the Chinese catalog, matching the selection
    // made in the dialog below.
    const uint16_t chinese = ToolLanguage().ListLanguages()[1];
    wxTEST_DIALOG(main.RunCommand(ID_LANGUAGE), ExpectDialog<CDlgLanguage>([&](CDlgLanguage& dialog) {
                      EXPECT_EQ(dialog.List().GetCount(), 2u);
                      EXPECT_EQ(dialog.List().GetSelection(), 0);
                      dialog.List().SetSelection(1);
                      return dialog.Accept();
                  }));
    EXPECT_EQ(ToolLanguage().GetLanguage(), chinese);
    EXPECT_EQ(ReadRegDword(kToolCompany, kToolApplication, "Setting", "Language", 0), chinese);
    EXPECT_EQ(main.GetMenuBar()->GetMenuLabel(0), wxString::FromUTF8("文件(&F)"));
    EXPECT_EQ(main.GetMenuBar()->GetLabel(ID_LANGUAGE), wxString::FromUTF8("语言设置..."));
    EXPECT_EQ(Pane(CMainFrame::kPanePrompt), "就绪");
    EXPECT_EQ(Pane(CMainFrame::kPaneMode), "监控模式:远程网关 192.168.1.88");
    EXPECT_EQ(Pane(CMainFrame::kPaneTagCount), "总点数:0");
    wxListItem title;
    // GetColumn fills in only the fields named by the mask; without it the title would stay empty.
    title.SetMask(wxLIST_MASK_TEXT);
    main.EventView().GetColumn(2, title);
    EXPECT_EQ(title.GetText(), wxString::FromUTF8("事件"));
}

TEST_F(UiTest, ChoosingTheSameLanguageOrDefaultInEnglishChangesNothing) {
    CMainFrame& main = OpenFrame();
    // Rebuilding the menus would replace the menu bar object, so comparing the pointers is enough
    // to tell.
    wxMenuBar* before = main.GetMenuBar();
    wxTEST_DIALOG(main.RunCommand(ID_LANGUAGE), ExpectDialog<CDlgLanguage>([](CDlgLanguage& dialog) {
                      // English is already in use, so taking the default changes nothing and
                      // counts as a cancel. Accept then runs with the selection untouched.
                      EXPECT_EQ(dialog.AcceptDefault(), wxID_CANCEL);
                      return dialog.Accept();
                  }));
    EXPECT_EQ(main.GetMenuBar(), before) << "menus not rebuilt";
    EXPECT_EQ(ToolLanguage().GetLanguage(), kLangEnglish);
}

// A program folder of the test's own, holding two of the three help documents.
struct HelpFolder {
    // ReleaseNote-En.pdf is left out on purpose: it is the missing document that the release note
    // command has to name.
    HelpFolder() {
        std::filesystem::create_directories(program / "Help");
        for (const char* present : {"Velmora-En.pdf", "CommunicationManual-En.pdf"})
            std::ofstream(program / "Help" / present) << "%PDF";
    }
    TempFolder program;
};

// HelpFolder comes first among the bases, so the folder exists when its path is passed to UiTest
// and is removed only after UiTest is destroyed.
class HelpCommandsTest : protected HelpFolder, public UiTest {
protected:
    HelpCommandsTest() : UiTest(program.Path()) {}
};

TEST_F(HelpCommandsTest, HelpCommandsOpenTheDocumentsBesideTheProgramAndNameAMissingOne) {
    CMainFrame& main = OpenFrame();
    ASSERT_TRUE(ClickMenuItem(main, ID_HELP_CONTENTS));
    ASSERT_TRUE(ClickMenuItem(main, ID_HELP_COMM_MANUAL));
    ASSERT_EQ(shell.files.size(), 2u);
    EXPECT_EQ(shell.files[0], program / "Help" / "Velmora-En.pdf");
    EXPECT_EQ(shell.files[1].filename(), "CommunicationManual-En.pdf");

    std::string message;
    // The click itself still succeeds; the missing document shows up as a message holding its full
    // path, and the list of opened files stays at two.
    wxTEST_DIALOG(EXPECT_TRUE(ClickMenuItem(main, ID_HELP_RELEASE_NOTE)), ExpectMessage(message, wxID_OK));
    EXPECT_NE(message.find((program / "Help" / "ReleaseNote-En.pdf").string()), std::string::npos) << message;
    EXPECT_EQ(shell.files.size(), 2u) << "nothing is opened";
}

TEST_F(UiTest, FileNewShowsTheNewProjectsGatewayAndKeepsNoServerSettings) {
    CMainFrame& main = OpenFrame();
    CProjectModel model;
    model.Settings.GatewayIP = "10.7.7.7";
    model.Servers.Port = 1502;
    model.Servers.WhichPort = 1;
    std::string error;
    ASSERT_TRUE(SaveProjectFile(model, folder / "other.zvp", error)) << error;
    ASSERT_TRUE(Doc().OnOpenDocument(folder / "other.zvp"));
    // The mode pane takes the new gateway address on idle, so one idle pass runs before it is
    // read.
    wxTheApp->ProcessIdle();
    EXPECT_EQ(Pane(CMainFrame::kPaneMode), "Monitor Mode:Remote GateWay 10.7.7.7");

    ASSERT_TRUE(ClickMenuItem(main, ID_FILE_NEW));
    wxTheApp->ProcessIdle();
    EXPECT_EQ(Pane(CMainFrame::kPaneMode), "Monitor Mode:Remote GateWay 192.168.1.88");
    EXPECT_EQ(Doc().Model().Servers.Port, 502);
    EXPECT_EQ(Doc().Model().Servers.WhichPort, 2);
}

// HOME and XDG_CONFIG_HOME of one test, given back at its end.
class ScopedHome {
public:
    explicit ScopedHome(const std::filesystem::path& home) {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("HOME")) m_old = old;
        ::setenv("HOME", home.c_str(), 1);
    }
    // An empty m_old means HOME was not set before, so it is removed again rather than set to an
    // empty text.
    ~ScopedHome() { m_old ? ::setenv("HOME", m_old->c_str(), 1) : ::unsetenv("HOME"); }

private:
    std::optional<std::string> m_old;
};

TEST_F(UiTest, AWindowClosedAfterItsProfileIsGoneWritesNothing) {
    const std::filesystem::path emptyHome = folder / "home";
    std::filesystem::create_directories(emptyHome);
    ScopedHome scopedHome(emptyHome);
    // Made after HOME is redirected and before the frame opens, so the window starts with this
    // profile, and anything written to HOME instead lands in the empty folder checked below.
    auto own = std::make_unique<velmora::testing::TempConfigHome>();
    const std::filesystem::path ownFolder = own->Path();
    CMainFrame& main = OpenFrame();
    main.EventView().ToggleErrorsOnly();
    // Must come before Close, which is when the window would store its placement and view
    // settings.
    own.reset();  // the profile the window was made under is gone
    main.Close(true);
    // Close only starts the end of the window; the checks wait until the frame is really gone.
    PumpUntil([this] { return !frame; });
    EXPECT_TRUE(std::filesystem::is_empty(emptyHome)) << "nothing under HOME";
    EXPECT_FALSE(std::filesystem::exists(ownFolder)) << "the gone profile is not made again";
    // Getting the default "none" back shows that no value was stored under these names.
    EXPECT_EQ(ReadRegString(kToolCompany, kToolApplication, "Main Window", "cx", "none"), "none");
    EXPECT_EQ(ReadRegString(kToolCompany, kToolApplication, "Item View", "Sort Column", "none"), "none");
    EXPECT_EQ(ReadRegString(kToolCompany, kToolApplication, "Event View", "Log Errors Only", "none"), "none");
}

TEST_F(UiTest, PlacementIsSavedOnClose) {
    CMainFrame& main = OpenFrame();
    main.Move(-20, -30);  // partly off the screen's left and top edges
    PumpUntil([&main] { return main.GetPosition() == wxPoint(-20, -30); });
    // The window manager may choose another place, so the stored values are compared with the
    // position actually reached. It is copied now because main no longer exists after the close.
    const wxPoint position = main.GetPosition();
    main.Close(true);
    PumpUntil([this] { return !frame; });
    EXPECT_NE(ReadRegDword(kToolCompany, kToolApplication, "Main Window", "cx", 0), 0u);
    EXPECT_EQ(ReadRegDword(kToolCompany, kToolApplication, "Main Window", "Toolbar", 9), 1u);
    // The position is stored as text, which keeps the minus sign of a window partly off the
    // screen.
    EXPECT_EQ(ReadRegString(kToolCompany, kToolApplication, "Main Window", "x", ""), std::to_string(position.x));
    EXPECT_EQ(ReadRegString(kToolCompany, kToolApplication, "Main Window", "y", ""), std::to_string(position.y));
    // With both coordinates on the screen the test would pass without ever trying a negative one.
    EXPECT_LT(position.x, 0) << "the window could not be placed off the edge";
}

}  // namespace
}  // namespace velmora::tool::testing
