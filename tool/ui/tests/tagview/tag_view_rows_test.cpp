/*
 * Drives the tag view as a user does: selecting nodes, hovering cells, copying, cutting, pasting
 * and opening the context menu. Each test puts tags into the document first and then selects a
 * node, which makes the view list that node's tags; the results are read from the view, the
 * document or the system clipboard. The clipboard is shared with the whole desktop, so the tests
 * that use it copy their own data before they read or paste.
 */
#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/uiaction.h>

#include "frame/command_ids.h"
#include "log/clipboard_formats.h"
#include "tag_view_fixture.h"
#include "views/clipboard_block.h"
#include "views/tag_columns.h"

namespace velmora::tool::testing {
namespace {

std::string ClipboardText() {
    wxClipboardLocker locker;
    wxTextDataObject text;
    // A clipboard that cannot be opened and one that holds no text both give an empty string,
    // which then fails the comparison in the calling test.
    if (!locker || !wxTheClipboard->GetData(text)) return {};
    return text.GetText().utf8_string();
}

TEST_F(TagViewTest, ListFollowsTheSelectedNodeAndShowsOnlyItsOwnTags) {
    AddWord(*device, "Own", "1", 1);
    AddWord(*group, "InGroup", "2", 2);
    AddWord(*other, "Elsewhere", "1", 1);

    doc->SelectNode(device);
    EXPECT_EQ(ShownNames(), std::vector<std::string>{"Own"});
    doc->SelectNode(group);
    EXPECT_EQ(ShownNames(), std::vector<std::string>{"InGroup"});
    // A channel has devices but no tags of its own, so the list has to become empty and not keep
    // the group's rows.
    doc->SelectNode(channel);
    EXPECT_EQ(view->GetItemCount(), 0);
    doc->SelectNode(device);
    doc->RemoveDevice(device);  // its tags are deleted: none may stay in the list
    // Both counts are checked, the rows of the control and the tags the view holds, since a
    // leftover in either could lead to a deleted tag.
    EXPECT_EQ(view->GetItemCount(), 0);
    EXPECT_EQ(view->ShownCount(), 0u);
}

TEST_F(TagViewTest, CellsShowTheTagsFieldsAndLiveValues) {
    CTagItem& tag = AddWord(*device, "Level", "40001", 7);
    tag.EnableSubAddr = 1;
    // The mask 0x0005 has bits 0 and 2 set, which the address cell shows as the suffix ".0,2"
    // after 40001.
    tag.SubAddress = 0x0005;
    tag.Description = "Tank level";
    tag.EnableScaling = 1;
    tag.SetValue("12", kToolQualityGood, "2026-12-16 10:00:01");
    doc->SelectNode(device);

    // The entries stand in column order, so a new or moved column needs the same change here.
    const std::vector<std::string> expected = {"Level", "Holding Register", "40001.0,2", "Word",
                                               "12 *",  "Good",             "2026-12-16 10:00:01",
                                               "4X(Holding Register)", "7", "1", "Tank level"};
    for (int column = 0; column < kTagColumnCount; ++column) EXPECT_EQ(Cell(0, column), expected[column]) << column;
    // No new selection or refresh is made before the cells are read again, so the view has to take
    // quality from the tag at that moment.
    tag.SetValue("13", kToolQualityBad, "");
    EXPECT_EQ(Cell(0, kColQuality), "Bad");
    tag.ResetValue(false);
    EXPECT_EQ(Cell(0, kColQuality), "Uncertain");
}

TEST_F(TagViewTest, ACellWhoseTextIsCutOffShowsItAsTooltip) {
    AddWord(*device, "Short", "1", 1);
    const std::string longName = "A_tag_name_far_too_long_for_its_column";
    AddWord(*device, longName, "2", 2);
    doc->SelectNode(device);
    wxWindow* rows = view->RowsWindow();
    // Shared ownership, because the handler stays bound to the rows window until the fixture
    // destroys the frame, after this function's locals are gone.
    const auto moves = std::make_shared<int>(0);  // motions the rows have handled
    rows->Bind(wxEVT_MOTION, [moves](wxMouseEvent& event) {
        ++*moves;
        // Without Skip the event would stop here and the view's own motion handling, which sets
        // the tooltip, would not run.
        event.Skip();
    });
    // Hovering each name cell in turn, as a person's mouse does.
    const auto hover = [&](const std::string& name) {
        const std::vector<std::string> names = ShownNames();
        // The row is looked up by name because the view's order need not be the order of adding.
        const long row = std::find(names.begin(), names.end(), name) - names.begin();
        wxRect cell;
        EXPECT_TRUE(view->GetItemRect(row, cell));
        // The simulated move arrives through the event queue. Waiting for the counter to pass this
        // value ensures that the tooltip read below belongs to this hover and not to the one
        // before.
        const int before = *moves;
        wxUIActionSimulator mouse;
        mouse.MouseMove(view->ClientToScreen(wxPoint(view->GetColumnWidth(0) / 2, cell.y + cell.height / 2)));
        EXPECT_TRUE(velmora::testing::PumpUntil([&] { return *moves > before; }, std::chrono::seconds(5)));
        return rows->GetToolTipText().utf8_string();
    };
    // The long name comes first on purpose: the second hover then also shows that its tooltip is
    // removed again.
    EXPECT_EQ(hover(longName), longName);
    EXPECT_EQ(hover("Short"), "") << "a text that fits has no tooltip";
}

TEST_F(TagViewTest, CopyTagNameJoinsTheSelectedFullNamesInRowOrder) {
    // The register address follows from the letter: 'A' gives "1", 'B' gives "2", up to "4" for
    // 'D'.
    for (const char* name : {"A", "B", "C", "D"}) AddWord(*device, name, std::string(1, name[0] - 'A' + '1'), 1);
    doc->SelectNode(device);
    // With nothing selected there is no name to copy, and the call reports that by returning
    // false.
    EXPECT_FALSE(view->CopyTagName());
    // Leaves out row 2, so the copied text must skip C and join the names on either side of it
    // with a single bar.
    for (long row : {0L, 1L, 3L}) view->SelectRow(row);

    ASSERT_TRUE(view->CopyTagName());
    EXPECT_EQ(ClipboardText(), "Driver1.Channel1.Device1.A|Driver1.Channel1.Device1.B|Driver1.Channel1.Device1.D");
}

TEST_F(TagViewTest, CopiedTagsPasteIntoAnotherDeviceWithTheirFields) {
    CTagItem& flow = AddTag(*device, "Flow", 3, "40001", kTypeFloat, kModbusHoldingRegisters, 10);
    flow.Description = "Main flow";
    AddTag(*device, "Valve", 0, "12", kTypeBoolean, kModbusCoils, 3);
    doc->SelectNode(device);
    SelectAll();
    view->CopySelected();

    doc->SelectNode(other);
    view->Paste();

    ASSERT_EQ(other->Tags().GetCount(), 2u);
    EXPECT_EQ(view->ShownCount(), 2u);
    const CTagItem* pasted = other->FindTagByName("Flow");
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->Address, "40001");
    EXPECT_EQ(pasted->DataType, kTypeFloat);
    EXPECT_EQ(pasted->Description, "Main flow");
    // The copy must belong to the device it was pasted into, not to the one it was copied from.
    EXPECT_EQ(pasted->GetOwner(), other);
    EXPECT_TRUE(doc->IsModified());

    // Names are unique within a device, so the second paste has to rename its two tags; the count
    // goes from 2 to 4 and nothing is overwritten.
    view->Paste();  // the same tags again: new names beside the first copies
    EXPECT_EQ(other->Tags().GetCount(), 4u);
    EXPECT_EQ(view->ShownCount(), 4u);
}

TEST_F(TagViewTest, PasteAndImportWithoutADeviceOrGroupAreRefusedWithAMessage) {
    AddWord(*device, "A", "1", 1);
    doc->SelectNode(device);
    SelectAll();
    // Fills the clipboard, and the export below makes a valid file, so that the missing target is
    // the one reason left for either refusal.
    view->CopySelected();
    const std::filesystem::path file = dir / "tags.csv";
    ASSERT_TRUE(view->ExportTo(file));
    doc->SelectNode(channel);
    // Taken after the setup and compared at the end over the whole model, so a tag added under any
    // node would be noticed.
    const int tagCount = doc->Model().GetTagCount();

    std::string message;
    {
        wxTEST_DIALOG(view->Paste(), ExpectMessage(message, wxID_OK));
    }
    EXPECT_EQ(message, "Please select a device or group first.");
    message.clear();
    {
        wxTEST_DIALOG(EXPECT_FALSE(view->ImportFrom(file)), ExpectMessage(message, wxID_OK));
    }
    EXPECT_EQ(message, "Please select a device or group first.");
    EXPECT_EQ(doc->Model().GetTagCount(), tagCount);
}

TEST_F(TagViewTest, CutRemovesTheTagsAndPasteBringsThemBack) {
    AddWord(*device, "A", "1", 1);
    AddWord(*device, "B", "2", 2);
    doc->SelectNode(device);
    view->SelectRow(0);
    // The name is copied before the cut, since the tag in that row is removed from the device by
    // it.
    const std::string cut = view->ShownTag(0)->Name;
    view->RunCommand(ID_TAG_CUT);
    EXPECT_EQ(device->Tags().GetCount(), 1u);
    EXPECT_EQ(view->ShownCount(), 1u);
    EXPECT_EQ(device->FindTagByName(cut), nullptr);
    view->RunCommand(ID_TAG_PASTE);
    EXPECT_NE(device->FindTagByName(cut), nullptr);
    EXPECT_EQ(view->ShownCount(), 2u);
}

TEST_F(TagViewTest, ContextMenuOffersWhatTheSelectionAndMonitoringAllow) {
    AddTag(*device, "Valve", 0, "12", kTypeBoolean, kModbusCoils, 3);
    AddWord(*device, "Level", "40001", 7);
    doc->SelectNode(device);
    // Valve was added first but is shown second, after Level. The points used below rely on it
    // being in row 1.
    ASSERT_EQ(view->ShownTag(1)->Name, "Valve");
    const auto ids = [](const wxMenu& menu) {
        std::vector<int> found;
        for (const wxMenuItem* item : menu.GetMenuItems())
            if (!item->IsSeparator()) found.push_back(item->GetId());
        return found;
    };
    wxRect row;
    view->GetItemRect(1, row);
    // An x of 5 lies in the first column, which is why the name column is expected as the batch
    // column below.
    const wxPoint onValveName(5, row.y + row.height / 2);

    std::unique_ptr<wxMenu> menu = view->BuildContextMenu(onValveName);
    ASSERT_TRUE(menu);
    EXPECT_EQ(ids(*menu), (std::vector<int>{ID_TAG_NEW, ID_TAG_CUT, ID_TAG_COPY, ID_TAG_COPY_NAME, ID_TAG_PASTE,
                                            ID_TAG_DELETE, ID_TAG_BATCH_MODIFY, ID_TAG_PROPERTIES}));
    // Nothing was selected before, so building the menu has itself selected the row under the
    // point; the commands then act on that tag.
    EXPECT_EQ(view->SelectedTags(), std::vector<CTagItem*>{view->ShownTag(1)});
    EXPECT_EQ(view->BatchColumn(), kColName);

    std::vector<std::pair<std::string, std::string>> writes;
    // The second hook receives the writes and stores them, so the test can see what would be sent
    // without a running server.
    view->SetHooks({nullptr, [&](const std::string& item, const std::string& value) { writes.emplace_back(item, value); }, {}});
    doc->StartMonitor();
    menu = view->BuildContextMenu(onValveName);
    // The menu is built again because its entries depend on monitoring: for this Boolean tag the
    // set commands now follow the ones listed above.
    EXPECT_EQ(ids(*menu).back(), ID_TAG_SET0);
    view->RunCommand(ID_TAG_SET1);
    // The write names the tag by its full path from the driver down and passes the value as text.
    EXPECT_EQ(writes, (std::vector<std::pair<std::string, std::string>>{{"Driver1.Channel1.Device1.Valve", "1"}}));
    doc->StopMonitor();

    // Twenty row heights down is well past the two rows. A click there clears the selection, which
    // leaves creating a tag as the single entry.
    menu = view->BuildContextMenu(wxPoint(5, row.y + 20 * row.height));  // below the rows
    EXPECT_EQ(view->GetSelectedItemCount(), 0);
    EXPECT_EQ(ids(*menu), std::vector<int>{ID_TAG_NEW});
}

}  // namespace
}  // namespace velmora::tool::testing
