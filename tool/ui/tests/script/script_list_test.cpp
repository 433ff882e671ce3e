// The script list and the external-tag browser.
#include <gtest/gtest.h>

#include <memory>

#include "dialogs/dialog_ids.h"
#include "frame/command_ids.h"
#include "nodes/channel_node.h"
#include "nodes/driver_node.h"
#include "script/dlg_browser.h"
#include "script/dlg_javascript_list.h"
#include "script_ui_support.h"

namespace velmora::tool::testing {
namespace {

using ScriptListTest = ScriptUiTest;

// Puts the script straight into the model, past the editor's checks. That allows an execute type
// the editor does not offer and scripts whose trigger fields are all filled at once.
void AddScript(CDoc& doc, const std::string& name, int type, int interval, const std::string& tag,
               const std::string& time) {
    auto script = std::make_unique<CScriptItem>();
    script->JSName = name;
    script->Description = "about " + name;
    script->ExecuteType = type;
    script->Interval = interval;
    script->TagName = tag;
    script->AtTime = time;
    // The model takes ownership of the item.
    doc.Model().Scripts().AddItem(std::move(script));
}

TEST_F(ScriptListTest, RowsShowTheTriggerOfEachExecuteType) {
    // The unused fields are filled on purpose, to show that the type picks the value: A shows 500
    // and not its tag, B its tag and not 700. D has an interval, a tag and a time, but its type 7
    // matches none of the three, so its cell stays empty.
    AddScript(doc, "A", kScriptCycle, 500, "V1", "");
    AddScript(doc, "B", kScriptChange, 700, "Field.Line.Pump.Speed", "");
    AddScript(doc, "C", kScriptAtTime, 300, "", "07:30:00");
    AddScript(doc, "D", 7, 100, "V1", "08:00:00");
    CDlgJavaScriptList list(nullptr, doc, BinDir());
    auto& rows = Control<wxListCtrl>(list, IDC_JS_LIST);
    EXPECT_EQ(ColumnTexts(rows, 0), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(ColumnTexts(rows, 3), (std::vector<std::string>{"500", "Field.Line.Pump.Speed", "07:30:00", ""}));
}

TEST_F(ScriptListTest, DeletingTwoScriptsRemovesThemAndRenumbers) {
    for (const char* name : {"A", "B", "C", "D"}) AddScript(doc, name, kScriptCycle, 1000, "", "");
    CDlgJavaScriptList list(nullptr, doc, BinDir());
    auto& rows = Control<wxListCtrl>(list, IDC_JS_LIST);
    // Rows 1 and 3 are B and D. Removing B moves D from index 3 to 2, so deleting has to allow for
    // the shift or it would miss D.
    rows.SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    rows.SetItemState(3, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxCommandEvent command;
    list.OnDelete(command);
    ASSERT_EQ(doc.Model().Scripts().GetCount(), 2u);
    EXPECT_EQ(doc.Model().Scripts().GetAt(1)->JSName, "C");
    // The numbers are the places in the list, so they close up to 1 and 2 after the delete.
    EXPECT_EQ(ColumnTexts(rows, 0), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(ColumnTexts(rows, 1), (std::vector<std::string>{"A", "C"}));
    EXPECT_TRUE(doc.IsModified());

    // Without a selection Delete and Modify do nothing.
    doc.SetModified(false);
    // The modified flag was cleared just before, so it would show a delete that changed nothing
    // but still marked the document.
    SelectRow(rows, -1);
    list.OnDelete(command);
    bool shown = false;
    wxTEST_DIALOG(list.OnModify(command), NoDialog(shown));
    EXPECT_FALSE(shown);
    EXPECT_EQ(doc.Model().Scripts().GetCount(), 2u);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(ScriptListTest, SortingByTheTriggerColumnOrdersByIntervalLargestFirst) {
    // The column shows a tag, a number and a time here, yet the sort goes by the intervals 200,
    // 900 and 500 of all three.
    AddScript(doc, "b", kScriptChange, 200, "V1", "");
    AddScript(doc, "c", kScriptCycle, 900, "", "");
    AddScript(doc, "a", kScriptAtTime, 500, "", "07:00:00");
    CDlgJavaScriptList list(nullptr, doc, BinDir());
    auto& rows = Control<wxListCtrl>(list, IDC_JS_LIST);
    list.SortByColumn(3);
    EXPECT_EQ(ColumnTexts(rows, 1), (std::vector<std::string>{"c", "a", "b"}));
    // The numbers are given out again after the sort and do not travel with the scripts.
    EXPECT_EQ(ColumnTexts(rows, 0), (std::vector<std::string>{"1", "2", "3"}));
    list.SortByColumn(3);  // the same column again: the other way
    EXPECT_EQ(ColumnTexts(rows, 1), (std::vector<std::string>{"b", "a", "c"}));
    // Going to another column leaves the direction as it is. The direction that put the smallest
    // interval first lists names from the last to the first, so the first click gives c, b, a.
    list.SortByColumn(1);
    EXPECT_EQ(ColumnTexts(rows, 1), (std::vector<std::string>{"c", "b", "a"}));  // order 1 still holds
    list.SortByColumn(1);
    EXPECT_EQ(ColumnTexts(rows, 1), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ScriptListTest, TheBrowserListsTheTagsOfTheClickedDeviceOrGroup) {
    CDlgBrowser browser(nullptr, doc);
    auto& tree = Control<wxTreeCtrl>(browser, IDC_BROWSER_TREE);
    auto& tags = Control<wxListCtrl>(browser, IDC_BROWSER_TAGS);
    auto& chosen = Control<wxListCtrl>(browser, IDC_BROWSER_CHOSEN);

    browser.ShowNode(FindTreeItem(tree, {"Field", "Line", "Pump"}));
    // The device shows just its own tag; Level belongs to the group below it and appears when the
    // group is clicked.
    EXPECT_EQ(ColumnTexts(tags, 1), std::vector<std::string>{"Speed"});
    EXPECT_EQ(ColumnTexts(tags, 2), std::vector<std::string>{"Word"});
    browser.ShowNode(FindTreeItem(tree, {"Field", "Line", "Pump", "G"}));
    EXPECT_EQ(ColumnTexts(tags, 1), std::vector<std::string>{"Level"});
    browser.ChooseTag(0);
    // The result carries the single quotes the script needs, while the list of chosen tags shows
    // the bare path.
    EXPECT_EQ(browser.Result(), "'Field.Line.Pump.G.Level'");
    EXPECT_EQ(ColumnTexts(chosen, 0), std::vector<std::string>{"Field.Line.Pump.G.Level"});

    // A driver has no tags of its own, so the list is emptied and does not keep the group's row.
    browser.ShowNode(FindTreeItem(tree, {"Field"}));
    EXPECT_EQ(tags.GetItemCount(), 0);
    browser.ChooseTag(0);  // no row: the choice stays
    EXPECT_EQ(browser.Result(), "'Field.Line.Pump.G.Level'");

    SelectRow(chosen, 0);
    browser.ClearChoice();
    EXPECT_EQ(chosen.GetItemCount(), 0);
    // Clearing empties the result too, not just the row on show.
    EXPECT_EQ(browser.Result(), "");
}

TEST_F(ScriptListTest, TreeImagesByNodeKind) {
    // These indexes rely on the fixture's project having a driver, a channel, a device and a
    // group; the references point into the document's model.
    const CDriverNode& driver = *doc.Model().Drivers().GetAt(0);
    const CChannelNode& channel = *driver.Channels().GetAt(0);
    const CDeviceNode& device = *channel.Devices().GetAt(0);
    EXPECT_EQ(CDlgBrowser::ImageOf(driver, false), 0);
    // For the driver the second argument moves the image from 0 to 1.
    EXPECT_EQ(CDlgBrowser::ImageOf(driver, true), 1);
    EXPECT_EQ(CDlgBrowser::ImageOf(channel, false), 7);  // a network channel
    EXPECT_EQ(CDlgBrowser::ImageOf(device, false), 3);
    EXPECT_EQ(CDlgBrowser::ImageOf(*device.Groups().GetAt(0), false), 5);
}

}  // namespace
}  // namespace velmora::tool::testing

namespace velmora::tool::testing {
namespace {

TEST_F(ScriptListTest, TheFramesScriptCommandOpensTheListOnItsDocument) {
    CMainFrame& main = OpenFrame();
    // The command is sent as a menu event and not as a direct call, so the frame's binding of the
    // id is tested as well.
    wxCommandEvent command(wxEVT_MENU, ID_JS_SCRIPT_EDITOR);
    command.SetEventObject(&main);
    bool shown = false;
    wxTEST_DIALOG(main.GetEventHandler()->ProcessEvent(command),
                  ExpectDialog<CDlgJavaScriptList>([&shown](CDlgJavaScriptList& list) {
                      // The flag is set inside the dialog's handler, so it stays false if no list
                      // opens or if the list has another id.
                      shown = list.GetId() == IDD_JS_LIST;
                      return wxID_OK;
                  }));
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace velmora::tool::testing
