// The internal-variable window while monitoring the real runtime: live values
// of the status tag and the variables, a master's change followed, Set Value
// through the task queue read back by a libmodbus master, the right-click
// menu by register type, and no read of them while the window is closed.
#include <wx/textctrl.h>

#include "app/ui_strings.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/dlg_variables.h"
#include "dialogs/dlg_write_value.h"
#include "frame/command_ids.h"
#include "monitor/monitor_session.h"
#include "monitor/variables_window.h"
#include "monitored_runtime.h"
#include "support/modbus_master.h"

namespace velmora::tool::testing {
namespace {

using namespace std::chrono_literals;
using velmora::testing::PumpUntil;

// The list column that Shows and the status-tag check read as a tag's value.
constexpr long kValueColumn = 3;

// The session here gets no tag view, so what monitoring brings in is checked through the variables
// window's cells and through the tags themselves. The window is built once for each test, but it
// stays closed until a test passes it to ShowVariablesWindow.
class VariablesWindowTest : public MonitoredRunTimeTest {
protected:
    void SetUp() override {
        MonitoredRunTimeTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // lines below could dereference a document that was not made yet.
        if (HasFatalFailure()) return;
        session = std::make_unique<CMonitorSession>(*doc, nullptr);
        // A port told to the source wins over the project's web-port choice, which knows nothing
        // of the port this runtime got.
        session->Source().SetGatewayPort(static_cast<uint16_t>(runtime.WebPort()));
        window = new CDlgVariables(nullptr, *doc, false);
    }
    void TearDown() override {
        // The session and the window both refer to the document, which the base TearDown destroys,
        // so they have to go first. wxWidgets may put off the deletion behind Destroy until events
        // are handled, hence the short pump before the base is called.
        session.reset();
        if (window) window->Destroy();
        velmora::testing::PumpFor(20ms);
        MonitoredRunTimeTest::TearDown();
    }

    // The row of a tag in the open window; -1 when it has none.
    static long RowOf(const CDlgVariables& list, const CTagItem* tag) {
        const auto& rows = list.Rows();
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (rows[row] == tag) return static_cast<long>(row);
        }
        return -1;
    }
    static void SelectOnly(CDlgVariables& list, long row) {
        // Item -1 stands for all rows, so whatever an earlier step selected is dropped before the
        // one row is set.
        list.List().SetItemState(-1, 0, wxLIST_STATE_SELECTED);
        list.List().SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    // Ids and labels are copied, so the result outlives a menu that exists only within the calling
    // expression. No menu gives an empty list, which fails a comparison instead of crashing the
    // test.
    static std::vector<std::pair<int, std::string>> MenuItems(const wxMenu* menu) {
        std::vector<std::pair<int, std::string>> items;
        if (!menu) return items;
        for (const wxMenuItem* item : menu->GetMenuItems()) items.emplace_back(item->GetId(), item->GetItemLabelText().utf8_string());
        return items;
    }
    // The row is looked up again on every try, so the check still holds if the list is filled anew
    // in between. Only the text is compared, not the quality.
    bool Shows(CDlgVariables& list, const CTagItem* tag, const std::string& value) {
        return PumpUntil([&] { return list.CellText(RowOf(list, tag), kValueColumn) == value; }, 20s);
    }

    std::unique_ptr<CMonitorSession> session;
    CDlgVariables* window = nullptr;
};

TEST_F(VariablesWindowTest, ShowsLiveValuesFollowsAMasterAndWritesThroughTheTaskQueue) {
    session->StartMonitor();
    // The master talks to the Modbus server port of the project, so its writes change the
    // runtime's own variables and not the registers of the polled device.
    velmora::testing::CModbusMaster master(doc->Model().Servers.Port);
    ASSERT_TRUE(master.Connect());
    const CTagItem* status = pump->GetStatusTag();
    ASSERT_NE(status, nullptr);

    // The checks run inside the callback because the variables are only read while the window is
    // open. Its return value is the answer that closes the window.
    wxTEST_DIALOG(ShowVariablesWindow(*window, *session), ExpectDialog<CDlgVariables>([&](CDlgVariables& list) {
                      EXPECT_TRUE(Shows(list, counter, "7")) << runtime.Output();
                      // The status text has no fixed expected value. The test waits for good
                      // quality and then compares the cell with the tag's own text.
                      EXPECT_TRUE(PumpUntil([&] { return status->GetQuality() == kToolQualityGood; }, 20s));
                      EXPECT_EQ(list.CellText(RowOf(list, status), kValueColumn), status->GetValueText());

                      EXPECT_TRUE(master.WriteRegister(counter->ModbusAddr, 31));
                      EXPECT_TRUE(Shows(list, counter, "31"));

                      SelectOnly(list, RowOf(list, valve));
                      EXPECT_EQ(MenuItems(list.BuildContextMenu().get()),
                                (std::vector<std::pair<int, std::string>>{{ID_VARIABLE_SET_1, LoadUiString(IDS_TAG_MENU_SET1)},
                                                                          {ID_VARIABLE_SET_0, LoadUiString(IDS_TAG_MENU_SET0)}}));
                      SelectOnly(list, RowOf(list, status));
                      EXPECT_EQ(list.BuildContextMenu(), nullptr) << "a status tag is an input register";
                      // Set without SelectOnly on purpose: the status row stays selected and the
                      // counter becomes the second one.
                      list.List().SetItemState(RowOf(list, counter), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                      EXPECT_EQ(list.BuildContextMenu(), nullptr) << "two rows selected";

                      SelectOnly(list, RowOf(list, counter));
                      EXPECT_EQ(MenuItems(list.BuildContextMenu().get()),
                                (std::vector<std::pair<int, std::string>>{
                                    {ID_VARIABLE_SET_VALUE, LoadUiString(IDS_TAG_MENU_SET_VALUE)}}));
                      wxTEST_DIALOG(list.RunCommand(ID_VARIABLE_SET_VALUE),
                                    ExpectDialog<CDlgWriteValue>([](CDlgWriteValue& dialog) {
                                        static_cast<wxTextCtrl*>(dialog.FindWindow(IDC_WRITE_VALUE_TEXT))->SetValue("555");
                                        // A value the dialog does not take ends in Cancel, so
                                        // nothing is written and the wait for 555 below fails.
                                        return dialog.TakeValue() ? wxID_OK : wxID_CANCEL;
                                    }));
                      // Reading the register back over Modbus shows that the write reached the
                      // runtime and did not just change the tool's copy.
                      EXPECT_TRUE(master.WaitForRegister(counter->ModbusAddr, 555, 20s)) << runtime.Output();
                      EXPECT_TRUE(Shows(list, counter, "555"));
                      return wxID_CANCEL;
                  }));
    session->StopMonitor();
}

TEST_F(VariablesWindowTest, TheStatusTagsAndVariablesAreReadOnlyWhileTheWindowIsShown) {
    CDocMonitorSource& source = session->Source();
    // Waits until the source's ask count has grown by the given number, counted from the call:
    // with 5 asks so far and 3 passes wanted, it returns true at 8 or more. After 20 s without
    // that it returns false.
    const auto passesAfter = [&](unsigned passes) {
        const unsigned from = source.StatusAndVariableAsks();
        return PumpUntil([&] { return source.StatusAndVariableAsks() >= from + passes; }, 20s);
    };
    session->StartMonitor();
    ASSERT_TRUE(passesAfter(3));
    // Zero reads mean something only because three passes went by first; a monitor that never ran
    // would show zero as well.
    EXPECT_EQ(source.StatusAndVariableReads(), 0u) << "the window was never opened";

    wxTEST_DIALOG(ShowVariablesWindow(*window, *session), ExpectDialog<CDlgVariables>([&](CDlgVariables&) {
                      EXPECT_TRUE(PumpUntil([&] { return source.StatusAndVariableReads() >= 2; }, 20s));
                      EXPECT_TRUE(PumpUntil([&] { return counter->GetValueText() == "7"; }, 20s));
                      return wxID_OK;
                  }));
    ASSERT_TRUE(passesAfter(2));  // a pass that began while the window was open has ended
    // The count is noted only after the window's last pass is over. Three more passes must then
    // leave it unchanged.
    const unsigned reads = source.StatusAndVariableReads();
    ASSERT_TRUE(passesAfter(3));
    EXPECT_EQ(source.StatusAndVariableReads(), reads);
    session->StopMonitor();
}

}  // namespace
}  // namespace velmora::tool::testing
