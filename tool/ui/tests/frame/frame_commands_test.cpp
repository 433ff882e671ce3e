// The main frame's commands that open the other areas' dialogs: node and tag
// properties, internal variables, the web port, the tag view's interval and
// frames, the gateway commands, and Sort Register Address.
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "app/ui_strings.h"
#include "common/language_table.h"
#include "common/profile_store.h"
#include "dialogs/dlg_modbus_rtu.h"
#include "dialogs/dlg_tag.h"
#include "dialogs/dlg_update_interval.h"
#include "desktop_window.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/dlg_variables.h"
#include "frame/command_ids.h"
#include "gateway/dlg_login.h"
#include "gateway/dlg_xmlda.h"
#include "gateway/gateway_commands.h"
#include "nodes/channel_node.h"
#include "nodes/node_test_support.h"
#include "support/project_builder.h"
#include "support/window_manager.h"
#include "support/wx_test_app.h"
#include "tag/tag_item.h"
#include "views/event_view.h"

namespace velmora::tool::testing {
namespace {

using velmora::testing::PumpUntil;

// The fixture drives a real frame on the sample project. A test calls OpenSample first, since
// Pump() looks its node up in the open document. After that it either runs a command directly or,
// where a real key press or close box matters, goes through ClosesFromMenu, which clicks the menu
// and lets the dialog run its own modal loop.
class FrameCommandsTest : public UiTest {
protected:
    CMainFrame& OpenSample() {
        CMainFrame& main = OpenFrame();
        // EXPECT and not ASSERT: a fatal assertion can be used only in a function returning void,
        // and this one returns the frame.
        EXPECT_TRUE(Doc().OnOpenDocument(WriteSampleProject("sample.zvp")));
        return main;
    }
    // Looked up afresh on each call, by the driver's name and then by position. Renaming the
    // device therefore does not break it, and a device added behind it leaves index 0 alone. It
    // needs the sample project to be open.
    CDeviceNode& Pump() { return *Doc().FindDriver("Plant")->Channels().GetAt(0)->Devices().GetAt(0); }
    void Activate(CMainFrame& main, wxWindow& view) {
        // The frame learns of the active view from child focus events. Sending one straight to its
        // handlers needs no real keyboard focus, and the event has been handled when the call
        // returns.
        wxChildFocusEvent focus(&view);
        main.ProcessWindowEvent(focus);
    }
    // Clicks the menu item `command` and, once its modal dialog `dialogId` is
    // up and has the keyboard, does `close` to it; false when the dialog was
    // still open 10 s later (it is then ended).
    bool ClosesFromMenu(CMainFrame& main, int command, int dialogId, const std::function<void(wxDialog&)>& close) {
        // Searched again on each tick instead of being kept: before the click there is no dialog,
        // and after closing a kept pointer would dangle. The IsModal test matters because EndModal
        // may be called only on a dialog that is running modally.
        const auto shownDialog = [dialogId] {
            auto* dialog = dynamic_cast<wxDialog*>(wxWindow::FindWindowById(dialogId));
            return dialog && dialog->IsModal() ? dialog : nullptr;
        };
        bool timedOut = false;
        wxTimer press;
        // ClickMenuItem does not return while the dialog is open, so the closing has to come from
        // a timer that fires inside the modal loop. It polls every 100 ms until the dialog is
        // active, because a simulated key goes to the window that has the focus. The timer stops
        // before `close` runs, so a further tick cannot press again.
        press.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            wxDialog* dialog = shownDialog();
            if (!dialog || !dialog->IsActive()) return;
            press.Stop();
            close(*dialog);
        });
        press.Start(100);
        wxTimer guard;
        // Without this a dialog that ignores `close` would block the test for good. Ending it by
        // hand lets the blocked click return, and `timedOut` then turns the result into false. If
        // the dialog has already closed by then, the lookup gives null and nothing happens.
        guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (wxDialog* dialog = shownDialog()) {
                timedOut = true;
                dialog->EndModal(wxID_ABORT);
            }
        });
        guard.StartOnce(10000);
        const bool clicked = ClickMenuItem(main, command);  // modal until closed
        EXPECT_TRUE(clicked) << "command " << command << " is disabled";
        // A disabled item also gives false, since no dialog was ever opened to close. Both timers
        // are locals, so they stop when the function returns and their captured references are
        // never used afterwards.
        return clicked && !timedOut;
    }
};

// The key goes to whichever window has the focus, not to the argument, which is there to fit the
// signature of `close`. Callers must make sure the dialog is active first, as ClosesFromMenu does.
void PressEscape(wxDialog&) { wxUIActionSimulator().Char(WXK_ESCAPE); }

TEST_F(FrameCommandsTest, GatewayServerAndTagCommandsFollowModeSelectionAndMonitoring) {
    CMainFrame& main = OpenSample();
    // The position in this array is the column in the tables below: index 5, ID_TAG_NEW, reads
    // false, true, false, true down the four steps. A command inserted here needs a value at the
    // same place in each row.
    const int commands[] = {ID_GATEWAY_DOWNLOAD, ID_GATEWAY_UPLOAD, ID_GATEWAY_SETTING, ID_WEB_SERVER,
                            ID_SORT_REGISTER_ADDRESS, ID_TAG_NEW, ID_TAG_EXPORT, ID_TAG_IMPORT,
                            ID_INTERNAL_TAG, ID_TAG_SHOW_FRAME, ID_BAD_VALUE_RESET};
    // The steps build on each other and must stay in this order. "monitoring" still has the device
    // selected from the step before, which is why exporting tags stays enabled there while
    // creating and importing them do not.
    const struct {
        const char* state;
        std::function<void()> enter;
        std::vector<bool> enabled;  // in the order of `commands`
    } steps[] = {
        {"remote, driver selected", [] {},
         {true, true, true, true, true, false, false, false, true, true, true}},
        {"device selected", [&] { Doc().SelectNode(&Pump()); },
         {true, true, true, true, true, true, true, true, true, true, true}},
        // Remote: monitoring in local mode would restart the PC's runtime.
        {"monitoring", [&] { Doc().StartMonitor(); },
         {false, false, false, false, false, false, true, false, true, true, true}},
        {"local mode", [&] {
             // Monitoring ends before the mode changes, so this row shows local mode alone. The
             // device is still selected, so the tag commands come back, while the three gateway
             // commands stay disabled.
             Doc().StopMonitor();
             Doc().SetLocalMode(true);
         },
         {false, false, false, true, true, true, true, true, true, true, true}},
    };
    for (const auto& step : steps) {
        step.enter();
        for (std::size_t i = 0; i < std::size(commands); ++i)
            EXPECT_EQ(main.IsCommandEnabled(commands[i]), step.enabled[i]) << step.state << ", command " << commands[i];
    }

    // Show Frame carries its check mark.
    const bool before = main.TagView().ShowDriverFrames();
    // The command is a toggle, so the result is compared with the state read before it and not
    // with a fixed default. The check mark is set by the update pass, normally an idle-time job,
    // so it is forced here before the menu is read.
    main.RunCommand(ID_TAG_SHOW_FRAME);
    main.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_EQ(main.GetMenuBar()->IsChecked(ID_TAG_SHOW_FRAME), !before);
}

TEST_F(FrameCommandsTest, PropertiesOpenTheDialogOfTheActiveViewsNode) {
    CMainFrame& main = OpenSample();
    Doc().SelectNode(&Pump());
    // The same command id serves both halves of this test. The active view decides whether it
    // edits the tree's node or the tag view's row, so each half activates its view first.
    Activate(main, main.ProjectTree());
    wxTEST_DIALOG(main.RunCommand(ID_NODE_PROPERTIES), Fill<CDlgDevice>([](CDlgDevice& d) {
                      SetText(d, IDC_NODE_NAME, "Boiler");
                  }));
    EXPECT_EQ(Pump().Name, "Boiler");
    EXPECT_EQ(main.ProjectTree().GetItemText(main.ProjectTree().ItemOf(Pump())), "Boiler") << "the label follows";
    EXPECT_TRUE(Doc().IsModified());

    // In the tag view: the tag dialog on the selected tag.
    Activate(main, main.TagView());
    ASSERT_GT(main.TagView().ShownCount(), 0u);
    main.TagView().SelectRow(0);
    // The pointer is taken before the dialog opens and read after it closes: the edit has to land
    // in this very tag object, not in a replacement.
    CTagItem* tag = main.TagView().ShownTag(0);
    wxTEST_DIALOG(main.RunCommand(ID_NODE_PROPERTIES),
                  Fill<CDlgTag>([](CDlgTag& d) { SetText(d, IDC_DESCRIPTION, "checked daily"); }));
    EXPECT_EQ(tag->Description, "checked daily");
    velmora::testing::SaveScreenshot(main, "tool_project_open");
}

TEST_F(FrameCommandsTest, InternalTagsListTheProjectsVariables) {
    CMainFrame& main = OpenSample();
    // The sample's channel now holds two devices, Pump at index 0 and Mixer at index 1. With the
    // one variable that makes the three names expected below.
    AddDevice(*Pump().GetChannel(), "Mixer", 1);  // its status tag is made by the list
    std::vector<std::string> names;
    wxTEST_DIALOG(main.RunCommand(ID_INTERNAL_TAG), ExpectDialog<CDlgVariables>([&](CDlgVariables& d) {
                      for (long row = 0; row < static_cast<long>(d.Rows().size()); ++row)
                          names.push_back(d.CellText(row, 1));
                      // wxTEST_DIALOG answers ShowModal itself, so the dialog would never appear
                      // on screen. It is shown just long enough for the picture and hidden again
                      // before the answer is returned.
                      d.Show();
                      velmora::testing::SaveScreenshot(d, "tool_internal_tags");
                      d.Hide();
                      return wxID_CANCEL;
                  }));
    // The devices' status tags, then the variable.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1], "$.Plant.Line.Mixer.CommStatus");
    EXPECT_EQ(names[2], "Count");
    // The list was closed with Cancel, yet Mixer has its status tag and address: they are made by
    // opening the list, not by accepting it.
    EXPECT_EQ(Pump().GetChannel()->Devices().GetAt(1)->GetStatusTag()->ModbusAddr, 2);

    // Placing the new status tag moved nothing: the event view shows no adjustment.
    LogEvent(kEventInfo, "listed");
    // The line logged last works as a marker. Once it is the final line of the view, anything
    // logged while the list was open has been shown too, so the search below cannot miss a line
    // that is still on its way.
    ASSERT_TRUE(PumpUntil([&] {
        const CEventView& events = main.EventView();
        return events.LineCount() > 0 && events.Line(events.LineCount() - 1).text == "listed";
    }));
    for (std::size_t i = 0; i < main.EventView().LineCount(); ++i) {
        EXPECT_EQ(main.EventView().Line(i).text.find("adjust"), std::string::npos) << main.EventView().Line(i).text;
    }
}

TEST_F(FrameCommandsTest, EscapeClosesTheInternalTagList) {
    velmora::testing::CWindowManager windowManager;  // gives the list the keyboard focus
    ASSERT_TRUE(windowManager.Running());
    CMainFrame& main = OpenSample();
    // A real key press is the point here, so wxTEST_DIALOG would not do: it supplies the answer
    // itself and the dialog would never get to handle Escape.
    EXPECT_TRUE(ClosesFromMenu(main, ID_INTERNAL_TAG, IDD_VARIABLES, PressEscape)) << "Escape left the list open";
}

// Opens the Setting menu with Alt+S as a user does and saves the screen while
// it is open, for people to look at; Escape closes it.
void ScreenOfOpenSettingMenu(CMainFrame& main, const std::string& name) {
    bool saved = false;
    wxTimer painted;  // the open menu has had time to paint
    // Fires while the menu is open. `saved` is set before Escape is sent, because the close
    // handler counts a closing only after the picture has been taken.
    painted.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        SaveScreen(name);
        saved = true;
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    bool closed = false;
    // Menu events arrive for other menus as well, so the Setting menu is recognised by the Web
    // Server item in it. The two flags keep a repeated open event from starting the timer again.
    // Skip lets the frame's own menu handling run.
    const auto shown = [&](wxMenuEvent& event) {
        event.Skip();
        if (event.GetMenu() && event.GetMenu()->FindItem(ID_WEB_SERVER) && !painted.IsRunning() && !saved)
            painted.StartOnce(300);
    };
    const auto hidden = [&](wxMenuEvent& event) {
        event.Skip();
        if (saved && event.GetMenu() && event.GetMenu()->FindItem(ID_WEB_SERVER)) closed = true;
    };
    // The handlers are kept in named variables because Unbind needs the same function objects that
    // were bound.
    main.Bind(wxEVT_MENU_OPEN, shown);
    main.Bind(wxEVT_MENU_CLOSE, hidden);
    // The simulated Alt+S goes to the window with the keyboard, so the frame is brought forward
    // and focused first. The helper is used with English and Chinese menus alike, so the Setting
    // menu must keep S as its access key in both.
    main.Raise();
    main.SetFocus();
    wxUIActionSimulator().Char('s', wxMOD_ALT);
    EXPECT_TRUE(PumpUntil([&] { return saved; })) << "the Setting menu did not open";
    EXPECT_TRUE(PumpUntil([&] { return closed; })) << "Escape left the Setting menu open";
    // Both handlers refer to locals of this function. Left bound, they would touch dead variables
    // the next time a menu opens.
    main.Unbind(wxEVT_MENU_OPEN, shown);
    main.Unbind(wxEVT_MENU_CLOSE, hidden);
}

// Setting > Web Server... in either monitor mode; the log names the port the
// local runtime serves: its profile's port when it sets one, else the choice's.
TEST_F(FrameCommandsTest, TheWebServerItemWorksInBothModesAndTheLogNamesThePortTheRunTimeServes) {
    velmora::testing::CWindowManager windowManager;  // the dialog framed as on a desktop
    ASSERT_TRUE(windowManager.Running());
    // Written before the frame opens, since the first log line already names the port.
    WriteRegDword(kRunTimeCompany, kRunTimeApplication, "WebServer", "Port", 18085);
    CMainFrame& main = OpenSample();
    ASSERT_TRUE(PumpUntil([&] { return main.EventView().LineCount() > 0; }));
    EXPECT_EQ(main.EventView().Line(0).text, "Local Web Server Listening Port:18085") << "the port at the start";
    // The profile's port decides the first row: choice 1 is stored, but 18085 is logged. The
    // second row takes the profile's port away for good, so from there the choice counts: 0 gives
    // port 80 and 2 gives 8080. Reordering the rows would change the expected lines.
    const struct {
        const char* step;
        bool local;
        uint16_t language;
        bool profilePort;
        int choice;
        const char* logged;
        const char* screenshot;
    } steps[] = {
        {"remote", false, kLangEnglish, true, 1, "Local Web Server Listening Port:18085", "tool_web_server_remote_en"},
        {"local", true, kLangEnglish, false, 0, "Local Web Server Listening Port:80", nullptr},
        {"remote, Chinese", false, 2052, false, 2, "本地 Web 服务器监听端口:8080", "tool_web_server_remote_zh"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        if (!s.profilePort)
            WriteRegString(kRunTimeCompany, kRunTimeApplication, "WebServer", std::string_view("Port"), std::nullopt);
        SelectAndStoreToolLanguage(s.language);
        main.ApplyLanguage();
        Doc().SetLocalMode(s.local);
        // Cleared after the language and mode have been switched, so a modified mark seen below
        // comes from the dialog.
        Doc().SetModified(false);
        wxTheApp->ProcessIdle();  // the idle update of the menu bar
        EXPECT_TRUE(main.GetMenuBar()->IsEnabled(ID_WEB_SERVER));
        // Counted after the switches, so index `before` is the first line the dialog itself
        // causes.
        const std::size_t before = main.EventView().LineCount();
        if (s.screenshot) ScreenOfOpenSettingMenu(main, s.screenshot);
        wxTEST_DIALOG(EXPECT_TRUE(ClickMenuItem(main, ID_WEB_SERVER)), ExpectDialog<CDlgXMLDa>([&](CDlgXMLDa& d) {
                          Control<wxChoice>(d, IDC_WEB_PORT_LIST).SetSelection(s.choice);
                          // No OK button is pressed here, so the values are taken by hand before
                          // the dialog is reported as accepted.
                          d.TakeValues();
                          return wxID_OK;
                      }));
        EXPECT_EQ(Doc().Model().Servers.WhichPort, s.choice);
        EXPECT_TRUE(Doc().IsModified());
        // Fatal on failure, because the next line reads the view at index `before`, which exists
        // only once the new line has arrived.
        ASSERT_TRUE(WaitForLines(before + 1));
        EXPECT_EQ(main.EventView().Line(before).text, s.logged);
    }
}

// Web Server... closed without OK, in either mode and language, leaves the
// web port, the modified mark and the log as they were.
TEST_F(FrameCommandsTest, TheWebServerDialogClosedWithEscapeOrTheCloseBoxChangesNothing) {
    velmora::testing::CWindowManager windowManager;  // gives the dialog the keyboard and a close box
    ASSERT_TRUE(windowManager.Running());
    CMainFrame& main = OpenSample();
    ASSERT_TRUE(PumpUntil([&] { return main.EventView().LineCount() > 0; }));  // the port at the start
    // `close` is a plain function pointer, so a lambda in this table cannot capture anything.
    const struct {
        const char* way;
        bool local;
        uint16_t language;
        void (*close)(wxDialog&);
    } ways[] = {
        {"Escape, remote", false, kLangEnglish, PressEscape},
        {"close box, local, Chinese", true, 2052,
         [](wxDialog& dialog) {
             // Pending painting is done at once, so that the saved screen shows the finished
             // dialog.
             dialog.Update();
             SaveScreen("tool_web_server_dialog_zh");
             PressCloseBox(dialog);
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        SelectAndStoreToolLanguage(w.language);
        main.ApplyLanguage();
        Doc().SetLocalMode(w.local);
        Doc().SetModified(false);
        // Both values are read after the language and mode have changed, so what is compared below
        // is the effect of the dialog alone.
        const int whichPort = Doc().Model().Servers.WhichPort;
        const std::size_t lines = main.EventView().LineCount();
        EXPECT_TRUE(ClosesFromMenu(main, ID_WEB_SERVER, IDD_WEB_SERVER, w.close)) << "the dialog stayed open";
        EXPECT_EQ(Doc().Model().Servers.WhichPort, whichPort);
        EXPECT_FALSE(Doc().IsModified());
        // Nothing was logged before this line.
        LogEvent(kEventInfo, w.way);
        ASSERT_TRUE(PumpUntil([&] {
            const CEventView& events = main.EventView();
            return events.LineCount() > lines && events.Line(events.LineCount() - 1).text == w.way;
        }));
        // Exactly one new line, the marker just logged, means the dialog wrote nothing. If it did,
        // Line(lines) is the first unexpected line and is printed.
        EXPECT_EQ(main.EventView().LineCount(), lines + 1) << main.EventView().Line(lines).text;
    }
}

TEST_F(FrameCommandsTest, TheUpdateIntervalDialogSetsTheTagViewsInterval) {
    CMainFrame& main = OpenSample();
    // The cases run on one frame and carry over: 500 is accepted, 700 is typed but cancelled so
    // 500 remains, then 2500 replaces it.
    const struct {
        std::string typed;
        int answer;
        int expected;
    } cases[] = {{"500", wxID_OK, 500}, {"700", wxID_CANCEL, 500}, {"2500", wxID_OK, 2500}};
    for (const auto& c : cases) {
        wxTEST_DIALOG(main.RunCommand(ID_TAG_UPDATE_INTERVAL), ExpectDialog<CDlgUpdateInterval>([&](CDlgUpdateInterval& d) {
                          SetText(d, IDC_INTERVAL_VALUE, c.typed);
                          // TakeValues runs only when the case answers OK. A value it refuses ends
                          // as Cancel too, and the old interval then makes the check below fail.
                          return c.answer == wxID_OK && d.TakeValues() ? wxID_OK : wxID_CANCEL;
                      }));
        EXPECT_EQ(main.TagView().UpdateInterval(), c.expected) << c.typed;
    }
}

TEST_F(FrameCommandsTest, GatewayCommandsAskForTheLoginFirst) {
    CMainFrame& main = OpenSample();
    for (const int id : {ID_GATEWAY_DOWNLOAD, ID_GATEWAY_SETTING}) {
        bool asked = false;
        wxTEST_DIALOG(main.RunCommand(id), ExpectDialog<CDlgLogin>([&](CDlgLogin&) {
                          asked = true;
                          // Cancelling leaves the user logged out, so the second command has to
                          // ask again instead of relying on the first answer.
                          return wxID_CANCEL;
                      }));
        EXPECT_TRUE(asked) << id;
    }
    EXPECT_FALSE(main.Gateway().Login().IsLoggedIn());
}

TEST_F(FrameCommandsTest, SortRegisterAddressLinksEveryTagAgain) {
    CMainFrame& main = OpenSample();
    CTagItem* speed = Pump().Tags().GetAt(0);
    // Area and address are copied before the sort. The last lookup thus proves that the tag is
    // found where it was, and not merely at whatever address the sort has given it.
    const int area = speed->ModbusType;
    const int address = speed->ModbusAddr;
    const CModbusRegistry& registry = Doc().Model().Registry();
    ASSERT_EQ(registry.GetTag(Pump().GetUnit(), area, address), speed);
    // This empties the registry's lookup while the tag itself stays in the project. The null
    // result asserted next shows that the link found at the end was made by the command.
    Doc().ClearTagHandles();
    ASSERT_EQ(registry.GetTag(Pump().GetUnit(), area, address), nullptr);
    main.RunCommand(ID_SORT_REGISTER_ADDRESS);
    EXPECT_EQ(registry.GetTag(Pump().GetUnit(), area, address), speed);
    EXPECT_TRUE(Doc().IsModified());
}

TEST_F(FrameCommandsTest, AnRtuServerOnASerialChannelsPortNamesTheChannel) {
    CMainFrame& main = OpenSample();
    // The cast to a reference throws if the "serialframe" driver does not give a serial channel,
    // so the test cannot go on with the wrong kind.
    auto& channel = dynamic_cast<CSerialPortChannel&>(AddChannel(AddDriver(Doc().Model(), "Field", "serialframe"), "Line5"));
    // Ports count from 0 here and in the dialog's list, while the message counts from 1: port 4
    // and selection 4 are both "COM5".
    channel.Port = 4;
    std::string message;
    wxTEST_DIALOG(main.RunCommand(ID_MODBUS_RTU2), ExpectDialog<CDlgModbusRTU>([&](CDlgModbusRTU& d) {
                      Control<wxCheckBox>(d, IDC_RTU_ENABLE).SetValue(true);
                      Control<wxChoice>(d, IDC_RTU_PORT).SetSelection(4);
                      return d.TakeValues() ? wxID_OK : wxID_CANCEL;
                  }),
                  ExpectMessage(message, wxID_OK));
    EXPECT_EQ(message, "COM5 already occupied by 'Field.Line5'");
    // The second RTU server's command fills index 1 of the array.
    EXPECT_EQ(Doc().Model().Servers.Rtu[1].EnablePort, 0) << "refused, nothing stored";
}

}  // namespace
}  // namespace velmora::tool::testing
