/*
 * Builds the small project the script dialog tests run on, and finds or operates dialog controls
 * through plain wxWidgets calls. SetUp fills the document's model from the driver downwards,
 * because each builder takes the parent made before it, and links the Modbus registers last, when
 * both tags and the variable exist. The free functions keep no state and work on whatever window,
 * list or tree they are given.
 */
#include "script_ui_support.h"

#include <wx/button.h>

#include "nodes/channel_node.h"
#include "support/project_builder.h"
#include "support/runtime_process.h"
#include "tag/tag_types.h"

namespace velmora::tool::testing {

void ScriptUiTest::SetUp() {
    UiTest::SetUp();
    CProjectModel& model = doc.Model();
    model.Servers.Port = velmora::testing::PickFreePort();
    CDriverNode& driver = AddDriver(model, "Field", "netmbap");
    auto& line = static_cast<CNetWorkChannel&>(AddChannel(driver, "Line"));
    line.IP = "127.0.0.1";
    line.Port = velmora::testing::PickFreePort();  // nothing listens: the tag stays without a value
    line.TimeOut = 200;
    CDeviceNode& pump = AddDevice(line, "Pump", 1);
    const int holding = driver.FindRegisterByName("Holding Register")->RegID;
    AddTag(pump, "Speed", holding, "1", kTypeWord, kModbusHoldingRegisters, 0);
    CGroupNode& group = AddGroup(pump, "G");
    AddTag(group, "Level", holding, "2", kTypeWord, kModbusHoldingRegisters, 0);
    counter = &AddVariable(model, "Counter", kTypeWord, kModbusHoldingRegisters, 1, "0");
    doc.ClearTagHandles();
    doc.LinkModbusRegisters();
}

void Click(wxWindow& window, int id) {
    wxWindow* button = window.FindWindow(id);
    // The assertion returns from Click alone, so after a missing button the calling test runs on,
    // already marked as failed.
    ASSERT_NE(button, nullptr) << "no button " << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    // ProcessEvent runs the handlers before it returns, so a test can check their effect right
    // after Click.
    button->GetEventHandler()->ProcessEvent(click);
}

long FindRow(wxListCtrl& list, int column, const std::string& text) {
    for (long row = 0; row < list.GetItemCount(); ++row) {
        if (list.GetItemText(row, column).utf8_string() == text) return row;
    }
    return -1;
}

void SelectRow(wxListCtrl& list, long row) {
    // Every row is deselected first; a row of -1, as FindRow returns for no match, therefore
    // leaves nothing selected.
    for (long other = 0; other < list.GetItemCount(); ++other) list.SetItemState(other, 0, wxLIST_STATE_SELECTED);
    if (row >= 0) list.SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

std::vector<std::string> ColumnTexts(wxListCtrl& list, int column) {
    std::vector<std::string> texts;
    for (long row = 0; row < list.GetItemCount(); ++row) texts.push_back(list.GetItemText(row, column).utf8_string());
    return texts;
}

wxTreeItemId FindTreeItem(wxTreeCtrl& tree, const std::vector<std::string>& path) {
    // An empty path returns the root itself. Among siblings with equal texts the first one is
    // followed.
    wxTreeItemId item = tree.GetRootItem();
    for (const std::string& text : path) {
        wxTreeItemIdValue cookie;
        wxTreeItemId child = tree.GetFirstChild(item, cookie);
        while (child.IsOk() && tree.GetItemText(child).utf8_string() != text) child = tree.GetNextChild(item, cookie);
        if (!child.IsOk()) return {};
        item = child;
    }
    return item;
}

}  // namespace velmora::tool::testing
