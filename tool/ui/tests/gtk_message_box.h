#pragma once
// A message box as it runs for a person: the real GTK dialog shows, its
// message and button texts are read while it shows, and one of its buttons is
// pressed.
#include <gtest/gtest.h>

#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <dlfcn.h>

#include <functional>
#include <map>
#include <string>

namespace velmora::tool::testing {

// GTK's answers for the buttons of a message dialog.
inline constexpr int kGtkOk = -5;
inline constexpr int kGtkCancel = -6;
inline constexpr int kGtkYes = -8;
inline constexpr int kGtkNo = -9;

// The text of each button, by its answer.
using GtkButtons = std::map<int, std::string>;

// While a message box runs, keeps its message and the texts of its buttons,
// lets `look` see the screen with the box up, and presses the button that
// answers `press`.
class CPressInMessageBox : public wxModalDialogHook {
public:
    explicit CPressInMessageBox(int press, std::function<void()> look = {}) : m_press(press), m_look(std::move(look)) {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ReadAndPress(); });
        Register();
    }
    ~CPressInMessageBox() override { Unregister(); }
    const GtkButtons& Shown() const { return m_shown; }
    const std::string& Message() const { return m_message; }

protected:
    int Enter(wxDialog* dialog) override {
        m_dialog = dialog;
        // Time to be drawn when the screen is looked at.
        m_timer.StartOnce(m_look ? 500 : 100);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { m_dialog = nullptr; }

private:
    template <class Function>
    static Function Gtk(const char* name) {
        return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
    }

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
        if (const auto* message = dynamic_cast<const wxMessageDialog*>(m_dialog)) {
            m_message = message->GetMessage().utf8_string();
        }
        for (int answer : {kGtkOk, kGtkCancel, kGtkYes, kGtkNo}) {
            if (void* button = buttonFor(box, answer)) m_shown[answer] = labelOf(button);
        }
        if (m_look) m_look();
        respond(box, m_press);
    }

    const int m_press;
    const std::function<void()> m_look;
    wxTimer m_timer;
    wxDialog* m_dialog = nullptr;
    GtkButtons m_shown;
    std::string m_message;
};

}  // namespace velmora::tool::testing
