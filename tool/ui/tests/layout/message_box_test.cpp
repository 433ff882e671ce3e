// Message boxes in the tool's language: the real GTK dialog runs, its buttons
// are read while it shows, and one of them is pressed.
#include <gmock/gmock.h>

#include <map>

#include "app/dialog_prompts.h"
#include "app/message_box.h"
#include "common/language_table.h"
#include "desktop_window.h"
#include "gtk_message_box.h"
#include "layout_fixture.h"

namespace velmora::tool::testing {
namespace {

// Builds the map that CPressInMessageBox::Shown() is compared with. Any language but kLangEnglish
// gives the Chinese label, and at() throws for an answer outside the four listed.
GtkButtons Texts(uint16_t language, const std::vector<int>& answers) {
    static const std::map<int, std::pair<const char*, const char*>> texts{
        {kGtkOk, {"OK", "确定"}}, {kGtkCancel, {"Cancel", "取消"}}, {kGtkYes, {"Yes", "是"}}, {kGtkNo, {"No", "否"}}};
    GtkButtons buttons;
    for (int answer : answers) {
        const auto& [english, chinese] = texts.at(answer);
        buttons[answer] = language == kLangEnglish ? english : chinese;
    }
    return buttons;
}

TEST_F(LayoutTest, MessageBoxButtonsSpeakTheToolsLanguageAndAnswerAsWxMessageBox) {
    struct Box {
        long style;
        std::vector<int> buttons;
        int press;
        int answer;
    };
    // Each row keeps the GTK answer to press apart from the wx answer expected back: pressing
    // kGtkNo in a wxYES_NO box must return wxNO.
    const Box boxes[] = {
        {wxOK | wxICON_EXCLAMATION, {kGtkOk}, kGtkOk, wxOK},
        {wxOK | wxCANCEL, {kGtkOk, kGtkCancel}, kGtkCancel, wxCANCEL},
        {wxYES_NO | wxICON_QUESTION, {kGtkYes, kGtkNo}, kGtkNo, wxNO},
        {wxYES_NO | wxCANCEL, {kGtkYes, kGtkNo, kGtkCancel}, kGtkYes, wxYES},
    };
    for (uint16_t language : {kLangEnglish, kLangChineseSimplified}) {
        UseLanguage(language);
        for (const Box& box : boxes) {
            // Made before the box, because UiMessageBox does not return until a button is pressed.
            CPressInMessageBox press(box.press);
            EXPECT_EQ(UiMessageBox("Go on?", "Velmora", box.style, Parent()), box.answer) << box.style;
            EXPECT_EQ(press.Shown(), Texts(language, box.buttons)) << "language " << language << ", style " << box.style;
        }
    }
}

TEST_F(LayoutTest, DocumentQuestionShowsChineseButtons) {
    UseLanguage(kLangChineseSimplified);
    CPressInMessageBox press(kGtkNo);
    EXPECT_EQ(CDialogPrompts().AskYesNoCancel("Save changes?"), PromptAnswer::kNo);
    EXPECT_EQ(press.Shown(), Texts(kLangChineseSimplified, {kGtkYes, kGtkNo, kGtkCancel}));
}

// The modified mark belongs to the window title; the question names the file alone.
TEST_F(LayoutTest, TheSaveQuestionNamesTheFileWithoutTheModifiedMark) {
    const struct {
        uint16_t language;
        const char* question;
        const char* screenshot;
    } cases[] = {{kLangEnglish, "Save changes to plant.zvp?", "save_question_en"},
                 {kLangChineseSimplified, "是否保存对 plant.zvp 的修改？", "save_question_zh"}};
    OpenFrame();  // the window the question stands over
    for (const auto& c : cases) {
        UseLanguage(c.language);
        // Saving first gives the document the name plant.zvp. The title check after SetModified
        // makes sure the mark is there; without it, a question lacking the mark would prove
        // nothing.
        ASSERT_TRUE(Doc().DoSave(folder / "plant.zvp"));
        Doc().SetModified(true);
        ASSERT_EQ(Doc().GetTitle(), "plant.zvp *");
        CPressInMessageBox press(kGtkCancel, [&] { SaveScreen(c.screenshot); });
        // Cancel refuses the save question, so SaveModified answers false and the title keeps its
        // mark: nothing was saved or dropped.
        EXPECT_FALSE(Doc().SaveModified());
        EXPECT_EQ(press.Message(), c.question);
        EXPECT_EQ(Doc().GetTitle(), "plant.zvp *");
        // Cancel left the document modified, and after the last language no further DoSave follows
        // to clear that.
        Doc().SetModified(false);
    }
}

}  // namespace
}  // namespace velmora::tool::testing
