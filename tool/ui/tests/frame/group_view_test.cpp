// The project tree pane on the document: mirrored nodes, selection, the node
// commands by selection, copy and paste through the clipboard, the channel's
// tag-list export and the node dialogs reached through the document.
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include <fstream>

#include "desktop_window.h"
#include "document/doc_fakes.h"
#include "exchange/csv_exchange.h"
#include "frame/command_ids.h"
#include "nodes/channel_node.h"
#include "support/project_builder.h"
#include "support/wx_test_app.h"
#include "ui_fixture.h"
#include "views/channel_export.h"

namespace velmora::tool::testing {
namespace {

using velmora::testing::PumpFor;
using velmora::testing::PumpUntil;

// The node dialogs are replaced by fakes, so a test decides what a "new node" dialog returns by
// setting a function on `nodeDialogs`. The nodes are then found by walking down from the driver:
// Line() needs Plant(), and Pump() needs Line(), so neither works once the channel has been
// deleted.
class GroupViewTest : public UiTest {
protected:
    void SetUp() override {
        auto dialogs = std::make_unique<FakeDialogs>();
        // The plain pointer is taken before ownership moves to the services, and it stays usable
        // only as long as they keep the fake. The fakes are put in before the base SetUp runs, so
        // whatever that sets up already finds them.
        nodeDialogs = dialogs.get();
        services.SetNodeDialogs(std::move(dialogs));
        UiTest::SetUp();
    }

    // The frame with the sample project open and the tree as the active view.
    CMainFrame& OpenSample() {
        CMainFrame& main = OpenFrame();
        EXPECT_TRUE(Doc().OnOpenDocument(WriteSampleProject("sample.zvp")));
        wxChildFocusEvent focus(&main.ProjectTree());
        main.ProcessWindowEvent(focus);
        // The edit commands act on the active view, so a test that started with another view
        // active would fail later for a misleading reason.
        EXPECT_EQ(main.GetActiveView(), CMainFrame::ActiveView::kProjectTree);
        return main;
    }

    // Valid only after OpenSample, since it goes through the frame.
    CGroupView& Tree() { return frame->ProjectTree(); }
    CDriverNode& Plant() { return *Doc().FindDriver("Plant"); }
    CChannelNode& Line() { return *Plant().Channels().GetAt(0); }
    CDeviceNode& Pump() { return *Line().Devices().GetAt(0); }

    // The tree's labels below an item, depth first, indented by level.
    std::vector<std::string> Outline(const wxTreeItemId& item, const std::string& indent = "") {
        std::vector<std::string> lines;
        wxTreeItemIdValue cookie;
        // Each level has its own cookie, so the recursive call does not disturb the walk at this
        // level. The item passed in is not listed itself: from the root, the sample gives "Plant",
        // then "  Line", "    Pump" and "      Motor", two spaces more per level.
        for (wxTreeItemId child = Tree().GetFirstChild(item, cookie); child.IsOk();
             child = Tree().GetNextChild(item, cookie)) {
            lines.push_back(indent + Tree().GetItemText(child).utf8_string());
            for (std::string& line : Outline(child, indent + "  ")) lines.push_back(std::move(line));
        }
        return lines;
    }
    // Starting from the root leaves the root out of the list, so a tree without project nodes
    // gives an empty outline.
    std::vector<std::string> Outline() { return Outline(Tree().GetRootItem()); }

    // Goes through the tree, as a click would, and then checks that the document followed. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void Select(CProjectNode& node) {
        Tree().SelectItem(Tree().ItemOf(node));
        ASSERT_EQ(Doc().GetCurrentNode(), &node);
    }

    FakeDialogs* nodeDialogs = nullptr;
};

TEST_F(GroupViewTest, TheTreeMirrorsTheProjectAndItsSelection) {
    CMainFrame& main = OpenSample();
    EXPECT_EQ(Outline(), (std::vector<std::string>{"Plant", "  Line", "    Pump", "      Motor"}));
    EXPECT_EQ(Tree().GetItemText(Tree().GetSelection()), "Plant") << "the first item is selected";

    // A click makes the node current; the document's choice moves the bold face.
    Select(Pump());
    EXPECT_TRUE(Tree().IsBold(Tree().ItemOf(Pump())));
    // The opposite direction: here the document chooses and the tree has to follow.
    Doc().SelectNode(Pump().Groups().GetAt(0));
    EXPECT_EQ(Tree().SelectedNode(), Pump().Groups().GetAt(0));
    EXPECT_FALSE(Tree().IsBold(Tree().ItemOf(Pump())));

    // Deleting asks nothing and takes the node with everything below it.
    Select(Line());
    bool asked = false;
    // NoDialog sets `asked` if a dialog appears after all, which is how the missing question is
    // checked.
    wxTEST_DIALOG(main.RunCommand(ID_EDIT_DELETE), NoDialog(asked));
    EXPECT_FALSE(asked);
    EXPECT_EQ(Outline(), std::vector<std::string>{"Plant"});
    EXPECT_TRUE(Plant().Channels().IsEmpty());
    EXPECT_TRUE(Doc().IsModified());

    // A new project empties the tree.
    Doc().SetModified(false);
    // The mark was cleared just before, since the deletion had modified the project and New would
    // otherwise stop to ask about saving.
    main.RunCommand(ID_FILE_NEW);
    EXPECT_TRUE(Outline().empty());
}

TEST_F(GroupViewTest, NodeCommandsFollowTheSelectionAndMonitoring) {
    CMainFrame& main = OpenSample();
    const int commands[] = {ID_NEW_DRIVER, ID_NEW_CHANNEL, ID_NEW_DEVICE, ID_NEW_GROUP,
                            ID_EDIT_DELETE, ID_EDIT_COPY, ID_CHANNEL_EXPORT};
    // Each kind of node allows creating the kind directly below it: a driver takes channels, a
    // channel devices, a device groups, and a group nothing. A new driver is possible everywhere,
    // and the tag-list export only on a channel.
    const struct {
        const char* what;
        std::function<CProjectNode*()> node;
        std::vector<bool> enabled;  // in the order of `commands`
    } cases[] = {
        {"driver", [&] { return &Plant(); }, {true, true, false, false, true, true, false}},
        {"channel", [&] { return &Line(); }, {true, false, true, false, true, true, true}},
        {"device", [&] { return &Pump(); }, {true, false, false, true, true, true, false}},
        {"group", [&] { return Pump().Groups().GetAt(0); }, {true, false, false, false, true, true, false}},
    };
    for (const auto& c : cases) {
        // The node is looked up at this moment through the row's function, which also lets the
        // rows return different node types as one base pointer.
        Select(*c.node());
        for (std::size_t i = 0; i < std::size(commands); ++i)
            EXPECT_EQ(main.IsCommandEnabled(commands[i]), c.enabled[i]) << c.what << " command " << commands[i];
    }
    EXPECT_TRUE(main.IsCommandEnabled(ID_NODE_PROPERTIES)) << "the frame plugs in the node dialogs";
    // An empty function takes the editor away, and the command is expected to go with it.
    Tree().SetPropertiesEditor({});
    EXPECT_FALSE(main.IsCommandEnabled(ID_NODE_PROPERTIES)) << "no node editor";

    // The event view active: the tree's edit commands are not offered.
    wxChildFocusEvent events(&main.EventView());
    main.ProcessWindowEvent(events);
    EXPECT_FALSE(main.IsCommandEnabled(ID_EDIT_DELETE));
    EXPECT_TRUE(main.IsCommandEnabled(ID_NEW_DRIVER));

    Doc().StartMonitor();
    for (const int id : {ID_NEW_DRIVER, ID_EDIT_DELETE, ID_NODE_PROPERTIES, ID_START_MONITOR})
        EXPECT_FALSE(main.IsCommandEnabled(id)) << id;
    EXPECT_TRUE(main.IsCommandEnabled(ID_STOP_MONITOR));
    // A double click does nothing while monitoring; Enter edits with monitoring paused.
    bool edited = false;
    // Starts as the opposite of what is expected, so an editor that is never called cannot pass
    // for one that ran with monitoring paused.
    bool monitoringDuringEdit = true;
    Tree().SetPropertiesEditor([&](CProjectNode&) {
        edited = true;
        monitoringDuringEdit = Doc().IsMonitoring();
        return false;
    });
    wxTreeEvent doubleClick(wxEVT_TREE_ITEM_ACTIVATED, &Tree(), Tree().GetSelection());
    Tree().ProcessWindowEvent(doubleClick);
    EXPECT_FALSE(edited);
    Tree().EditProperties();
    EXPECT_TRUE(edited);
    EXPECT_FALSE(monitoringDuringEdit);
    EXPECT_TRUE(Doc().IsMonitoring());
}

TEST_F(GroupViewTest, NewNodesComeFromTheNodeDialogsThroughTheDocument) {
    CMainFrame& main = OpenSample();
    // The fake takes the place of the group dialog: whatever this function returns counts as the
    // user's input, and the document puts it into the tree and selects it.
    nodeDialogs->group = [](CDeviceNode& device) {
        auto group = std::make_unique<CGroupNode>(device.Model());
        group->Name = "Added";
        return group;
    };
    Select(Pump());
    main.RunCommand(ID_NEW_GROUP);
    EXPECT_EQ(Outline(), (std::vector<std::string>{"Plant", "  Line", "    Pump", "      Added", "      Motor"}));
    EXPECT_EQ(Tree().GetItemText(Tree().GetSelection()), "Added");
    EXPECT_EQ(Pump().Groups().GetCount(), 2u);
    // A cancelled dialog adds nothing.
    nodeDialogs->driver = nullptr;
    main.RunCommand(ID_NEW_DRIVER);
    EXPECT_EQ(Doc().Model().Drivers().GetCount(), 1u);
}

TEST_F(GroupViewTest, ARightClickOnEmptySpaceShowsTheEmptyAreaMenuWhateverWasSelected) {
    CMainFrame& main = OpenSample();
    Select(Pump());
    // Below the last item: nothing there.
    const wxPoint empty(Tree().GetClientSize().x / 2, Tree().GetClientSize().y - 5);
    const std::vector<int> shown = ShownPopupMenu(main, [&] {
        wxUIActionSimulator mouse;
        mouse.MouseMove(Tree().ClientToScreen(empty));
        // The pointer's move has to be processed before the click, or the click could be handled
        // at the old position.
        PumpFor(std::chrono::milliseconds(100));
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        PumpFor(std::chrono::milliseconds(300));
    });
    EXPECT_EQ(shown, (std::vector<int>{ID_NEW_DRIVER, 0, ID_START_MONITOR, ID_STOP_MONITOR}));
    // Pump was selected on purpose beforehand: the click must clear that selection, or the
    // device's commands would stay enabled.
    EXPECT_EQ(Tree().SelectedNode(), nullptr);
    EXPECT_FALSE(main.IsCommandEnabled(ID_NEW_GROUP)) << "the device is no longer selected";
}

TEST_F(GroupViewTest, ANewDeviceIsSelectedWithItsTagCommands) {
    CMainFrame& main = OpenSample();
    nodeDialogs->device = [](CChannelNode& channel) {
        auto device = std::make_unique<CDeviceNode>(channel.Model());
        device->Name = "Valve";
        return device;
    };
    Select(Line());
    ASSERT_TRUE(ClickMenuItem(main, ID_NEW_DEVICE));
    // The menu items get their state from an update in idle time, so the loop runs for a while
    // before they are read.
    PumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(Tree().GetItemText(Tree().GetSelection()), "Valve");
    for (int id : {ID_TAG_NEW, ID_TAG_EXPORT, ID_TAG_IMPORT, ID_NEW_GROUP}) EXPECT_TRUE(MenuItemEnabled(main, id)) << id;
}

TEST_F(GroupViewTest, CopiedNodesPasteIntoTheirPlace) {
    CMainFrame& main = OpenSample();
    // A device pasted on a device goes beside it, under the same channel.
    Select(Pump());
    main.RunCommand(ID_EDIT_COPY);
    ASSERT_TRUE(main.IsCommandEnabled(ID_EDIT_PASTE));
    main.RunCommand(ID_EDIT_PASTE);
    ASSERT_EQ(Line().Devices().GetCount(), 2u);
    const CDeviceNode& pasted = *Line().Devices().GetAt(1);
    // Pump already has that name in the channel, so the copy must have been given another.
    EXPECT_NE(pasted.Name, "Pump");
    EXPECT_EQ(Tree().SelectedNode(), &pasted);
    EXPECT_EQ(Tree().GetItemParent(Tree().ItemOf(pasted)), Tree().ItemOf(Line()));
    // The false argument counts direct children only: the copied group, not what may lie below it.
    EXPECT_EQ(Tree().GetChildrenCount(Tree().ItemOf(pasted), false), 1u) << "with its group";
    EXPECT_TRUE(Doc().IsModified());

    // A driver whose plug-in is in use is refused; cut and pasted into an
    // empty project it shows everything below it at once.
    Select(Plant());
    main.RunCommand(ID_EDIT_COPY);
    std::string message;
    wxTEST_DIALOG(main.RunCommand(ID_EDIT_PASTE), ExpectMessage(message, wxID_OK));
    EXPECT_EQ(message, "The driver type is already exist, please select another one.");
    EXPECT_EQ(Doc().Model().Drivers().GetCount(), 1u);
    // Cutting removes the driver from the project, and with it the reason for the refusal, while
    // the clipboard keeps a copy. The same paste that was refused above can now succeed.
    main.RunCommand(ID_EDIT_CUT);
    EXPECT_TRUE(Outline().empty());
    EXPECT_EQ(Doc().Model().Drivers().GetCount(), 0u);
    ASSERT_TRUE(main.IsCommandEnabled(ID_EDIT_PASTE)) << "a driver on the clipboard, nothing selected";
    main.RunCommand(ID_EDIT_PASTE);
    // 1 driver, 1 channel, 2 devices and 2 groups make 6. The device pasted earlier was part of
    // the cut.
    EXPECT_EQ(Outline().size(), 6u) << "driver, channel, two devices with a group each";
}

TEST_F(GroupViewTest, TheChannelExportPutsGroupTagsBeforeTheDevicesOwn) {
    CMainFrame& main = OpenSample();
    // Fan comes second in the channel and has a tag only in its group. "Angle@2" must still follow
    // Pump's own tags: group tags go first within their device, not within the whole channel.
    AddTag(AddGroup(AddDevice(Line(), "Fan", 2), "Blades"), "Angle", 3, "5", kTypeWord, kModbusHoldingRegisters, 20);
    std::vector<std::string> names;
    for (const TreeSheetRow& row : ChannelTagRows(Line())) names.push_back(row.tag->Name + "@" + std::to_string(row.deviceId));
    EXPECT_EQ(names, (std::vector<std::string>{"Run@1", "Speed@1", "Level@1", "Angle@2"}));

    Select(Line());
    // The upper-case ending checks that the format is chosen without regard to case.
    const std::filesystem::path csv = folder / "line.CSV";
    wxTEST_DIALOG(main.RunCommand(ID_CHANNEL_EXPORT), wxExpectModal<wxFileDialog>(wxString::FromUTF8(csv.string())));
    std::ifstream in(csv);
    std::string header;
    std::getline(in, header);
    // getline removes the line feed but leaves the carriage return, so the "\r" shows that the
    // lines end in CR LF.
    EXPECT_EQ(header, std::string(kTagCsvHeader) + "\r");
    EXPECT_EQ(ExportChannelFile(folder / "line.xls", Line()), ChannelExport::kWritten);
    // An ending that is not a known format writes nothing, and the next check makes sure no empty
    // file is left behind.
    EXPECT_EQ(ExportChannelFile(folder / "line.txt", Line()), ChannelExport::kNotWritten);
    EXPECT_FALSE(std::filesystem::exists(folder / "line.txt"));
    std::string message;
    // The folder "missing" does not exist, so the file cannot be created, although its ending is a
    // supported one.
    const std::filesystem::path unwritable = folder / "missing" / "line.xls";
    wxTEST_DIALOG(main.RunCommand(ID_CHANNEL_EXPORT),
                  wxExpectModal<wxFileDialog>(wxString::FromUTF8(unwritable.string())),
                  ExpectMessage(message, wxID_OK));
    EXPECT_EQ(message, "Failed to export '" + unwritable.string() + "' file!");
}

}  // namespace
}  // namespace velmora::tool::testing
