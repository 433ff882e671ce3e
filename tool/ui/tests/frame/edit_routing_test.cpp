// Edit commands on a desktop act on the view the user clicked last: a click
// on a tag row makes Delete, Cut, Copy and Select All work on the tags,
// whether they come from keys or from the Edit menu, and the project tree
// keeps its nodes; a click on the tree or the event view moves the commands
// there.
#include <wx/uiaction.h>

#include <filesystem>
#include <functional>

#include "app/ui_strings.h"
#include "common/language_table.h"
#include "desktop_window.h"
#include "frame/command_ids.h"
#include "log/clipboard_formats.h"
#include "nodes/channel_node.h"
#include "support/window_manager.h"
#include "support/wx_test_app.h"
#include "tag/tag_item.h"
#include "ui_fixture.h"
#include "views/clipboard_block.h"

namespace velmora::tool::testing {
namespace {

using namespace std::chrono_literals;
using velmora::testing::PumpFor;
using velmora::testing::PumpUntil;

// A key pressed on the keyboard, with the modifier keys held.
void Press(int key, int modifiers = wxMOD_NONE) {
    wxUIActionSimulator().Char(key, modifiers);
    PumpFor(300ms);
}

class EditRoutingTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(windowManager.Running());
        project = WriteSampleProject("sample.zvp");
    }
    // The sample project as saved, in the open frame, with the tree expanded.
    void OpenSample(CMainFrame& main) {
        ASSERT_TRUE(Doc().OnOpenDocument(project));
        main.ProjectTree().ExpandAll();
        PumpFor(200ms);
    }
    CDeviceNode& Pump() { return *Doc().FindDriver("Plant")->Channels().GetAt(0)->Devices().GetAt(0); }
    CGroupNode& Motor() { return *Pump().Groups().GetAt(0); }

    // The mouse to a point on the screen, then a click of the left button.
    static void ClickAt(const wxPoint& screen) {
        wxUIActionSimulator mouse;
        mouse.MouseMove(screen);
        PumpFor(100ms);
        mouse.MouseClick();
        PumpFor(200ms);
    }
    void ClickNode(CMainFrame& main, const CProjectNode& node) {
        wxRect rect;
        ASSERT_TRUE(main.ProjectTree().GetBoundingRect(main.ProjectTree().ItemOf(node), rect, true));
        ClickAt(main.ProjectTree().ClientToScreen(rect.GetPosition() + rect.GetSize() / 2));
        ASSERT_TRUE(PumpUntil([&] { return Doc().GetCurrentNode() == &node; }, 5s));
    }
    // A click on the name cell of the tag's row, which selects that row alone.
    static void ClickTag(CMainFrame& main, const std::string& name) {
        CTagView& view = main.TagView();
        long row = -1;
        for (std::size_t at = 0; at < view.ShownCount(); ++at)
            if (view.ShownTag(at)->Name == name) row = static_cast<long>(at);
        ASSERT_GE(row, 0) << name;
        wxRect cell;
        ASSERT_TRUE(view.GetItemRect(row, cell));
        const wxPoint at = view.ClientToScreen(wxPoint(view.GetColumnWidth(0) / 2, cell.y + cell.height / 2));
        ClickAt(at);
        ASSERT_TRUE(PumpUntil([&] { return view.GetFirstSelected() == row && view.GetSelectedItemCount() == 1; }, 5s))
            << name;
    }
    static std::vector<std::string> TagNames(const CGroupNode& owner) {
        std::vector<std::string> names;
        for (const CTagItem* tag : owner.Tags()) names.push_back(tag->Name);
        return names;
    }
    static std::vector<std::string> Outline(CMainFrame& main) {
        std::vector<std::string> outline;
        CGroupView& tree = main.ProjectTree();
        const std::function<void(const wxTreeItemId&)> walk = [&](const wxTreeItemId& item) {
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
                 child = tree.GetNextChild(item, cookie)) {
                outline.push_back(tree.GetItemText(child).utf8_string());
                walk(child);
            }
        };
        walk(tree.GetRootItem());
        return outline;
    }
    // The format the clipboard holds of those the tool puts there; "" for none.
    static std::string ClipboardFormat() {
        for (const char* format : kClipboardFormatNames)
            if (ClipboardOffers(format)) return format;
        return "";
    }

    velmora::testing::CWindowManager windowManager;
    std::filesystem::path project;
};

const auto kDeleteKey = [](CMainFrame&) { Press(WXK_DELETE); };
const auto kCutKey = [](CMainFrame&) { Press('X', wxMOD_CONTROL); };
const auto kCopyKey = [](CMainFrame&) { Press('C', wxMOD_CONTROL); };
const auto kSelectAllKey = [](CMainFrame&) { Press('A', wxMOD_CONTROL); };
const auto MenuItem = [](int id) { return [id](CMainFrame& main) { EXPECT_TRUE(ClickMenuItem(main, id)) << id; }; };

TEST_F(EditRoutingTest, EditCommandsAfterAClickOnATagActOnTheTagsOnly) {
    CMainFrame& main = OpenFrame();
    struct Case {
        const char* what;
        bool inGroup;  // Motor selected in the tree, else Pump
        const char* clicked;
        std::vector<std::function<void(CMainFrame&)>> commands;
        std::vector<std::string> left;  // the node's tags afterwards
        const char* clipboard;          // the format the clipboard holds afterwards
        uint16_t language = kLangEnglish;
        const char* screenshot = nullptr;
    };
    const Case cases[] = {
        {"Delete key on a device's tag", false, "Level", {kDeleteKey}, {"Speed"}, "", kLangEnglish,
         "tag_view_after_delete_en"},
        {"Delete key in Chinese", false, "Level", {kDeleteKey}, {"Speed"}, "", 2052, "tag_view_after_delete_zh"},
        {"Edit > Delete on a group's tag", true, "Run", {MenuItem(ID_EDIT_DELETE)}, {}, ""},
        {"Ctrl+X", false, "Speed", {kCutKey}, {"Level"}, kClipboardItem},
        {"Edit > Cut", true, "Run", {MenuItem(ID_EDIT_CUT)}, {}, kClipboardItem},
        {"Ctrl+C", true, "Run", {kCopyKey}, {"Run"}, kClipboardItem},
        {"Edit > Copy", false, "Level", {MenuItem(ID_EDIT_COPY)}, {"Speed", "Level"}, kClipboardItem},
        {"Ctrl+A, then Delete", false, "Speed", {kSelectAllKey, kDeleteKey}, {}, ""},
        {"Edit > Select All, then Ctrl+X", false, "Level", {MenuItem(ID_EDIT_SELECT_ALL), kCutKey}, {}, kClipboardItem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectAndStoreToolLanguage(c.language);
        main.ApplyLanguage();
        OpenSample(main);
        const std::vector<std::string> outline = Outline(main);
        ASSERT_EQ(outline, (std::vector<std::string>{"Plant", "Line", "Pump", "Motor"}));
        CGroupNode& node = c.inGroup ? static_cast<CGroupNode&>(Motor()) : Pump();
        ClickNode(main, node);
        ClickTag(main, c.clicked);
        PutClipboardText("nothing of ours");
        for (const auto& command : c.commands) command(main);
        ASSERT_EQ(Outline(main), outline) << "the tree keeps its nodes";
        EXPECT_EQ(TagNames(node), c.left);
        EXPECT_EQ(ClipboardFormat(), c.clipboard);
        if (c.screenshot) SaveScreen(c.screenshot);
    }
}

// Paste goes to the tags too, and a click on another view moves the edit
// commands there.
TEST_F(EditRoutingTest, PasteFollowsTheClickedTagViewAndAClickElsewhereMovesTheCommands) {
    CMainFrame& main = OpenFrame();
    OpenSample(main);
    ClickNode(main, Pump());
    ClickTag(main, "Level");
    Press('C', wxMOD_CONTROL);
    ClickNode(main, Motor());
    ClickTag(main, "Run");
    Press('V', wxMOD_CONTROL);
    ASSERT_EQ(Outline(main), (std::vector<std::string>{"Plant", "Line", "Pump", "Motor"}));
    EXPECT_EQ(TagNames(Motor()), (std::vector<std::string>{"Run", "Level"}));

    ClickNode(main, Pump());
    Press('C', wxMOD_CONTROL);
    EXPECT_EQ(ClipboardFormat(), kClipboardDevice) << "the tree copies its node";
    EXPECT_FALSE(MenuItemEnabled(main, ID_EDIT_SELECT_ALL)) << "the tree selects one node";

    // A right click on a node after a click on a tag: the tree's menu acts on the tree.
    ClickTag(main, "Speed");
    CMainFrame::ActiveView whenShown = CMainFrame::ActiveView::kNone;
    const auto noteView = [&](wxMenuEvent& event) {
        whenShown = main.GetActiveView();
        event.Skip();
    };
    main.Bind(wxEVT_MENU_OPEN, noteView);
    const std::vector<int> shown = ShownPopupMenu(main, [&] {
        wxRect rect;
        ASSERT_TRUE(main.ProjectTree().GetBoundingRect(main.ProjectTree().ItemOf(Motor()), rect, true));
        wxUIActionSimulator mouse;
        mouse.MouseMove(main.ProjectTree().ClientToScreen(rect.GetPosition() + rect.GetSize() / 2));
        PumpFor(100ms);
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
    });
    ASSERT_TRUE(main.Unbind(wxEVT_MENU_OPEN, noteView));
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(whenShown, CMainFrame::ActiveView::kProjectTree);

    // A click on the event view's first line: Ctrl+A selects its lines, not the tags.
    CEventView& events = main.EventView();
    ASSERT_GT(events.LineCount(), 1u);
    wxRect line;
    ASSERT_TRUE(events.GetItemRect(0, line));
    ClickAt(events.ClientToScreen(wxPoint(events.GetColumnWidth(0) / 2, line.y + line.height / 2)));
    Press('A', wxMOD_CONTROL);
    EXPECT_EQ(events.GetSelectedItemCount(), events.GetItemCount());
    EXPECT_EQ(main.TagView().GetSelectedItemCount(), 0);
}

}  // namespace
}  // namespace velmora::tool::testing
