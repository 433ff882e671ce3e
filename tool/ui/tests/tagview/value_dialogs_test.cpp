/*
 * Checks the write-value and replace dialogs without showing them: each is built with no parent,
 * its controls are found by ID, and its results are read through its own methods.
 */
#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/stattext.h>

#include "dialogs/dialog_ids.h"
#include "dialogs/dlg_replace.h"
#include "dialogs/dlg_write_value.h"
#include "ui_fixture.h"

namespace velmora::tool::testing {
namespace {

class ValueDialogsTest : public UiTest {};

TEST_F(ValueDialogsTest, WriteValueNamesTheTagAndRefusesOnlyAnEmptyValue) {
    CDlgWriteValue dialog(nullptr, "Level");
    EXPECT_EQ(static_cast<wxStaticText*>(dialog.FindWindow(IDC_WRITE_VALUE_LABEL))->GetLabel(), "Level");
    auto* text = static_cast<wxTextCtrl*>(dialog.FindWindow(IDC_WRITE_VALUE_TEXT));

    std::string message;
    // An empty value opens a modal message box. The expectation answers it with OK and keeps its
    // text; unanswered, it would block the test.
    wxTEST_DIALOG(EXPECT_FALSE(dialog.TakeValue()), ExpectMessage(message, wxID_OK));
    EXPECT_EQ(message, "Please input value!");
    // Blanks count as a value and come back untrimmed.
    text->SetValue("  ");
    EXPECT_TRUE(dialog.TakeValue());
    EXPECT_EQ(dialog.Value(), "  ");
    text->SetValue("12.5");
    EXPECT_TRUE(dialog.TakeValue());
    EXPECT_EQ(dialog.Value(), "12.5");
}

TEST_F(ValueDialogsTest, ReplaceOffersTheCandidatesWithTheFirstChosen) {
    CDlgReplace dialog(nullptr, {"Pump1", "Pump2"});
    auto* find = static_cast<wxComboBox*>(dialog.FindWindow(IDC_REPLACE_FIND));
    ASSERT_EQ(find->GetCount(), 2u);
    EXPECT_EQ(find->GetString(1), "Pump2");
    // Nothing has been picked yet, so this is the preselected first candidate.
    EXPECT_EQ(dialog.FindText(), "Pump1");
    EXPECT_EQ(dialog.ReplaceText(), "");
    EXPECT_EQ(dialog.GetId(), IDD_REPLACE);
}

}  // namespace
}  // namespace velmora::tool::testing
