// The update interval and multiply tag dialogs driven by their controls.
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/profile_store.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/dlg_multiply_tag.h"
#include "dialogs/dlg_update_interval.h"
#include "ui_fixture.h"

namespace velmora::tool::testing {
namespace {

// Looks the control up by id and casts it to the wanted class. A missing id and a control of
// another class end in the same exception, because dynamic_cast turns null into null, so a test
// stops with the id in its message instead of dereferencing a null pointer.
template <class T>
T& Control(wxWindow& parent, int id) {
    T* control = dynamic_cast<T*>(parent.FindWindow(id));
    if (!control) throw std::runtime_error("no control " + std::to_string(id));
    return *control;
}

using SmallDialogsTest = UiTest;

// The range is kept in two ways. A value given to the constructor is moved to the nearest bound,
// so 100 shows as 250, while a typed value outside the range, such as 249 or 10001, is refused and
// not corrected.
TEST_F(SmallDialogsTest, TheUpdateIntervalStaysWithinItsRange) {
    CMainFrame& main = OpenFrame();
    // The first entry names std::pair so that the element type of the list can be deduced; the
    // braced entries after it are converted to that type.
    for (const auto& [given, shown] : {std::pair{100, "250"}, {20000, "10000"}, {1000, "1000"}}) {
        CDlgUpdateInterval dialog(&main, given);
        EXPECT_EQ(Control<wxTextCtrl>(dialog, IDC_INTERVAL_VALUE).GetValue(), shown) << given;
    }
    const struct {
        const char* text;
        int taken;  // 0: refused with a message
    } cases[] = {{"250", 250}, {"10000", 10000}, {" 500 ", 500}, {"249", 0}, {"10001", 0}, {"", 0}, {"1e3", 0}};
    // Each text gets a fresh dialog opened with 1000, so no case sees what an earlier one left
    // behind.
    for (const auto& c : cases) {
        CDlgUpdateInterval dialog(&main, 1000);
        Control<wxTextCtrl>(dialog, IDC_INTERVAL_VALUE).SetValue(c.text);
        std::string message;
        bool accepted = false;
        if (c.taken) {
            accepted = dialog.TakeValues();
        } else {
            // wxTEST_DIALOG fails the test when the expected message does not come up, so it wraps
            // only the refused texts.
            wxTEST_DIALOG(accepted = dialog.TakeValues(), ExpectMessage(message, wxID_OK));
            EXPECT_FALSE(message.empty()) << c.text;
        }
        EXPECT_EQ(accepted, c.taken != 0) << c.text;
        // A refused text must leave the 1000 the dialog was opened with. For "1e3" this alone
        // proves little, since that could also be read as 1000; there the refusal and its message
        // decide.
        EXPECT_EQ(dialog.Interval(), c.taken ? c.taken : 1000) << c.text;
    }
}

// The four dialogs share one profile, so their order matters: the first needs it empty, the second
// stores a choice, the third reads it back, and the fourth shows when it does not apply. The
// scopes destroy each dialog before the next one opens.
TEST_F(SmallDialogsTest, MultiplyTagOpensByItsChoicesAndRemembersThem) {
    CMainFrame& main = OpenFrame();
    {
        // An empty profile: the same value for all, the interval 1 hidden.
        CDlgMultiplyTag dialog(&main, false);
        dialog.Prepare();
        EXPECT_TRUE(Control<wxRadioButton>(dialog, IDC_MULTIPLY_SAME).GetValue());
        // IsShown reports the control's own flag, not whether it is visible on the screen, so it
        // can be checked although the dialog is never shown.
        EXPECT_FALSE(Control<wxTextCtrl>(dialog, IDC_MULTIPLY_INTERVAL).IsShown());
        EXPECT_FALSE(Control<wxStaticText>(dialog, IDC_MULTIPLY_INTERVAL_LABEL).IsShown());
        EXPECT_EQ(Control<wxTextCtrl>(dialog, IDC_MULTIPLY_INTERVAL).GetValue(), "1");
    }
    {
        // Ascending only: "Same" is not offered; OK stores mode and interval.
        CDlgMultiplyTag dialog(&main, true);
        // The values are handed over before Prepare, which then has to preselect the first of
        // them, "10".
        dialog.SetBaseValues({"10", "20"});
        dialog.Prepare();
        EXPECT_FALSE(Control<wxRadioButton>(dialog, IDC_MULTIPLY_SAME).IsShown());
        EXPECT_TRUE(Control<wxRadioButton>(dialog, IDC_MULTIPLY_ASCENDING).GetValue());
        EXPECT_TRUE(Control<wxTextCtrl>(dialog, IDC_MULTIPLY_INTERVAL).IsShown());
        EXPECT_EQ(Control<wxComboBox>(dialog, IDC_MULTIPLY_BASE).GetValue(), "10");
        Control<wxTextCtrl>(dialog, IDC_MULTIPLY_INTERVAL).SetValue("5");
        // An assertion that ends the test, because the profile check and the third dialog depend
        // on what this call stores.
        ASSERT_TRUE(dialog.TakeValues());
        EXPECT_EQ(dialog.BaseValue(), "10");
        EXPECT_EQ(dialog.GetMode(), CDlgMultiplyTag::kAscending);
        EXPECT_EQ(dialog.Interval(), 5);
    }
    // Read after the dialog is gone, so the 5 can only come from the profile; a missing entry
    // would give the default 0.
    EXPECT_EQ(ReadRegDword(kToolCompany, kToolApplication, "MultiplyTag", "Delta", 0), 5u);
    {
        // The remembered choice: ascending with 5, shown.
        CDlgMultiplyTag dialog(&main, false);
        dialog.Prepare();
        EXPECT_TRUE(Control<wxRadioButton>(dialog, IDC_MULTIPLY_ASCENDING).GetValue());
        EXPECT_TRUE(Control<wxTextCtrl>(dialog, IDC_MULTIPLY_INTERVAL).IsShown());
        EXPECT_EQ(Control<wxTextCtrl>(dialog, IDC_MULTIPLY_INTERVAL).GetValue(), "5");
        // "Same" hides the interval; an interval that is no integer is refused.
        auto& same = Control<wxRadioButton>(dialog, IDC_MULTIPLY_SAME);
        // SetValue on a radio button sends no wxEVT_RADIOBUTTON, so the event a real click would
        // cause is built and processed by hand. Without it the dialog would not get to hide the
        // interval.
        same.SetValue(true);
        wxCommandEvent click(wxEVT_RADIOBUTTON, IDC_MULTIPLY_SAME);
        click.SetEventObject(&same);
        same.ProcessWindowEvent(click);
        EXPECT_FALSE(Control<wxTextCtrl>(dialog, IDC_MULTIPLY_INTERVAL).IsShown());
        // The interval is hidden and "Same" is chosen at this point, yet the text is still
        // checked: "x" keeps the dialog from being accepted.
        Control<wxTextCtrl>(dialog, IDC_MULTIPLY_INTERVAL).SetValue("x");
        std::string message;
        bool taken = true;
        wxTEST_DIALOG(taken = dialog.TakeValues(), ExpectMessage(message, wxID_OK));
        EXPECT_FALSE(taken);
    }
    {
        // Proposed values and not ascending only: the same value, ascending not offered.
        CDlgMultiplyTag dialog(&main, false);
        // Ascending was stored by the second dialog, but with a proposed value and no restriction
        // to ascending, "Same" is expected to win over the remembered mode.
        dialog.SetBaseValues({"7"});
        dialog.Prepare();
        EXPECT_TRUE(Control<wxRadioButton>(dialog, IDC_MULTIPLY_SAME).GetValue());
        EXPECT_FALSE(Control<wxRadioButton>(dialog, IDC_MULTIPLY_ASCENDING).IsEnabled());
        EXPECT_FALSE(Control<wxTextCtrl>(dialog, IDC_MULTIPLY_INTERVAL).IsShown());
    }
}

}  // namespace
}  // namespace velmora::tool::testing
