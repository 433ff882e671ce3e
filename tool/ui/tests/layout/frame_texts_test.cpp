// The main frame in Chinese: no menu item, column header, toolbar tooltip or
// status pane keeps its English text.
#include <gmock/gmock.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "common/language_table.h"
#include "layout_fixture.h"
#include "support/window_layout.h"
#include "support/wx_test_app.h"
#include "text/tool_strings.h"
#include "views/event_view.h"
#include "views/tag_view.h"

namespace velmora::tool::testing {
namespace {

void AddMenuTexts(const wxMenu& menu, std::vector<std::string>& texts) {
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) continue;
        texts.push_back(item->GetItemLabel().utf8_string());
        if (item->GetSubMenu()) AddMenuTexts(*item->GetSubMenu(), texts);
    }
}

// Title, menus, toolbar labels and tooltips, the tag and event views (headers
// and cells), status panes.
std::vector<std::string> FrameTexts(CMainFrame& frame) {
    std::vector<std::string> texts{frame.GetTitle().utf8_string()};
    wxMenuBar& bar = *frame.GetMenuBar();
    for (std::size_t menu = 0; menu < bar.GetMenuCount(); ++menu) {
        texts.push_back(bar.GetMenuLabel(menu).utf8_string());
        AddMenuTexts(*bar.GetMenu(menu), texts);
    }
    wxToolBar& tools = *frame.GetToolBar();
    for (std::size_t position = 0; position < tools.GetToolsCount(); ++position) {
        const wxToolBarToolBase* tool = tools.GetToolByPos(static_cast<int>(position));
        if (tool->IsSeparator()) continue;
        texts.push_back(tool->GetLabel().utf8_string());
        texts.push_back(tool->GetShortHelp().utf8_string());
        EXPECT_FALSE(tool->GetShortHelp().empty()) << "tool " << tool->GetId() << " has no tooltip";
    }
    velmora::testing::AddListTexts(frame.TagView(), texts);
    velmora::testing::AddListTexts(frame.EventView(), texts);
    wxStatusBar& status = *frame.GetStatusBar();
    for (int pane = 0; pane < status.GetFieldsCount(); ++pane) {
        const std::string text = status.GetStatusText(pane).utf8_string();
        if (!text.empty()) texts.push_back(text);
    }
    return texts;
}

TEST_F(LayoutTest, FrameShowsNoEnglishTextInChinese) {
    // The frame with the device's tags listed and the events of a save (the
    // register links) in its event view.
    const auto open = [this](const char* file) -> CMainFrame& {
        CMainFrame& shown = OpenFrame();
        Document().SelectNode(&Device());
        EXPECT_TRUE(Document().DoSave(folder / file));
        EXPECT_TRUE(velmora::testing::PumpUntil([&shown] {
            shown.EventView().MoveStaged();
            return shown.EventView().LineCount() > 0 && shown.TagView().GetItemCount() > 0;
        }));
        return shown;
    };
    // The device's status tag is made as the first frame shows the device;
    // made now, both saves count the same registers.
    Device().EnsureCommStatusTag();
    UseLanguage(kLangEnglish);
    const std::vector<std::string> english = FrameTexts(open("en.zvp"));
    frame->Destroy();
    ASSERT_TRUE(velmora::testing::PumpUntil([this] { return !frame; }));

    UseLanguage(kLangChineseSimplified);
    CMainFrame& chinese = open("zh.zvp");
    velmora::testing::SaveScreenshot(chinese, "layout_main_frame_zh");
    EXPECT_THAT(Untranslated(english, FrameTexts(chinese)), ::testing::IsEmpty());
}

// Every message of the model (event lines, questions) in Chinese.
TEST_F(LayoutTest, ModelTextsAreAllInChinese) {
    const auto allTexts = [] {
        std::vector<std::string> texts;
        for (int id = 0; id <= 0xFFFF; ++id) {
            std::string text = LoadToolString(id);
            if (!text.empty()) texts.push_back(std::move(text));
        }
        return texts;
    };
    UseLanguage(kLangEnglish);
    const std::vector<std::string> english = allTexts();
    ASSERT_FALSE(english.empty());
    UseLanguage(kLangChineseSimplified);
    EXPECT_THAT(Untranslated(english, allTexts()), ::testing::IsEmpty());
}

// The panes the status bar cuts (it ends their text with "...") when drawn.
std::vector<std::string> CutPanes(CMainFrame& frame) {
    wxStatusBar& status = *frame.GetStatusBar();
    status.Refresh();
    status.Update();
    std::vector<std::string> cut;
    for (int pane = 0; pane < status.GetFieldsCount(); ++pane) {
        if (status.GetField(pane).IsEllipsized()) cut.push_back(status.GetStatusText(pane).utf8_string());
    }
    return cut;
}

TEST_F(LayoutTest, StatusPanesShowTheirWholeTextInBothLanguages) {
    for (uint16_t language : {kLangEnglish, kLangChineseSimplified}) {
        UseLanguage(language);
        CMainFrame& shown = OpenFrame();
        velmora::testing::PumpFor(std::chrono::milliseconds(300));  // the counts follow at idle time
        EXPECT_THAT(CutPanes(shown), ::testing::IsEmpty()) << "language " << language;
        shown.Destroy();
        ASSERT_TRUE(velmora::testing::PumpUntil([this] { return !frame; }));
    }
}

}  // namespace
}  // namespace velmora::tool::testing
