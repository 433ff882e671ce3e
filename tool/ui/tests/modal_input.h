#pragma once
// A modal dialog used as a person uses it on a desktop: shown modally, steps
// run once it has the keyboard, OK clicked with the mouse (a message box it
// brings up answered), keys pressed, and the control that has the keyboard
// read back.
#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>
#include <string>

#include "gtk_message_box.h"
#include "support/wx_test_app.h"

namespace velmora::tool::testing {

// Shows the dialog modally, runs `steps` once it has the keyboard, and
// answers whether the dialog was still open when they ended (it is then
// closed with wxID_ABORT).
inline bool OpenAfter(wxDialog& dialog, const std::function<void()>& steps) {
    bool done = false;
    bool open = false;
    wxTimer start;
    start.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done || !dialog.IsModal() || !dialog.IsActive()) return;
        done = true;
        start.Stop();
        steps();
        open = dialog.IsModal() && dialog.IsShown();
        if (open) dialog.EndModal(wxID_ABORT);
    });
    start.Start(100);
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (dialog.IsModal()) dialog.EndModal(wxID_ABORT);
    });
    guard.StartOnce(20000);
    dialog.ShowModal();
    EXPECT_TRUE(done) << "the dialog never had the keyboard";
    return open;
}

// Clicks the dialog's OK button with the mouse. A message box it brings up
// runs for real and is answered with OK; its message is kept in `message`
// (empty without one), and `look` sees the screen while the box shows.
inline void ClickOk(wxDialog& dialog, std::string& message, std::function<void()> look = {}) {
    using namespace std::chrono_literals;
    wxWindow& ok = *dialog.FindWindow(wxID_OK);
    wxUIActionSimulator mouse;
    mouse.MouseMove(ok.ClientToScreen(wxPoint(ok.GetClientSize().x / 2, ok.GetClientSize().y / 2)));
    velmora::testing::PumpFor(200ms);
    CPressInMessageBox press(kGtkOk, std::move(look));
    mouse.MouseClick();
    velmora::testing::PumpUntil([&] { return !press.Message().empty() || !dialog.IsModal(); }, 5s);
    velmora::testing::PumpFor(300ms);
    message = press.Message();
}

inline void Press(int key) {
    using namespace std::chrono_literals;
    wxUIActionSimulator().Char(key);
    velmora::testing::PumpFor(300ms);
}

// The id of the control that has the keyboard, or of the control of `dialog`
// that holds it (a combo box's own text field); wxID_NONE without one.
inline int FocusedId(const wxDialog& dialog) {
    for (const wxWindow* window = wxWindow::FindFocus(); window; window = window->GetParent()) {
        if (window->GetId() != wxID_ANY && window->GetId() > 0) return window->GetId();
        if (window == &dialog) break;
    }
    return wxID_NONE;
}

}  // namespace velmora::tool::testing
