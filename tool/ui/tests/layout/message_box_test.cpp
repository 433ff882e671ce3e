// Message boxes in the tool's language: the real GTK dialog runs, its buttons
// are read while it shows, and one of them is pressed.
#include <gmock/gmock.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <dlfcn.h>

#include <map>

#include "app/dialog_prompts.h"
#include "app/message_box.h"
#include "common/language_table.h"
#include "layout_fixture.h"

namespace velmora::tool::testing {
namespace {

// GTK's answers for the buttons of a message dialog.
constexpr int kGtkOk = -5;
constexpr int kGtkCancel = -6;
constexpr int kGtkYes = -8;
constexpr int kGtkNo = -9;

// The text of each button, by its answer.
using Buttons = std::map<int, std::string>;

template <class Function>
Function Gtk(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

// While a message box runs, keeps the texts of its buttons and presses the
// one that answers `press`.
class CPressInMessageBox : public wxModalDialogHook {
public:
    explicit CPressInMessageBox(int press) : m_press(press) {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ReadAndPress(); });
        Register();
    }
    ~CPressInMessageBox() override { Unregister(); }
    const Buttons& Shown() const { return m_shown; }

protected:
    int Enter(wxDialog* dialog) override {
        m_dialog = dialog;
        m_timer.StartOnce(100);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { m_dialog = nullptr; }

private:
    void ReadAndPress() {
        static const auto buttonFor = Gtk<void* (*)(void*, int)>("gtk_dialog_get_widget_for_response");
        static const auto labelOf = Gtk<const char* (*)(void*)>("gtk_button_get_label");
        static const auto respond = Gtk<void (*)(void*, int)>("gtk_dialog_response");
        ASSERT_TRUE(buttonFor && labelOf && respond);
        void* box = m_dialog ? m_dialog->GetHandle() : nullptr;
        if (!box) {
            m_timer.StartOnce(100);
            return;
        }
        for (int answer : {kGtkOk, kGtkCancel, kGtkYes, kGtkNo}) {
            if (void* button = buttonFor(box, answer)) m_shown[answer] = labelOf(button);
        }
        respond(box, m_press);
    }

    const int m_press;
    wxTimer m_timer;
    wxDialog* m_dialog = nullptr;
    Buttons m_shown;
};

Buttons Texts(uint16_t language, const std::vector<int>& answers) {
    static const std::map<int, std::pair<const char*, const char*>> texts{
        {kGtkOk, {"OK", "确定"}}, {kGtkCancel, {"Cancel", "取消"}}, {kGtkYes, {"Yes", "是"}}, {kGtkNo, {"No", "否"}}};
    Buttons buttons;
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
    const Box boxes[] = {
        {wxOK | wxICON_EXCLAMATION, {kGtkOk}, kGtkOk, wxOK},
        {wxOK | wxCANCEL, {kGtkOk, kGtkCancel}, kGtkCancel, wxCANCEL},
        {wxYES_NO | wxICON_QUESTION, {kGtkYes, kGtkNo}, kGtkNo, wxNO},
        {wxYES_NO | wxCANCEL, {kGtkYes, kGtkNo, kGtkCancel}, kGtkYes, wxYES},
    };
    for (uint16_t language : {kLangEnglish, kLangChineseSimplified}) {
        UseLanguage(language);
        for (const Box& box : boxes) {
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

}  // namespace
}  // namespace velmora::tool::testing
