/*
 * Collects a base value, a mode and an interval, and hands them out through getters once
 * TakeValues has accepted them. The constructor starts from the mode and interval in the profile;
 * ShowModal then runs Prepare, which narrows the modes to what the caller allows. SetBaseValues
 * therefore has to come before ShowModal. SetMode keeps m_mode, the radio buttons and the
 * visibility of the interval in step.
 */
#include "dialogs/dlg_multiply_tag.h"

#include <wx/sizer.h>

#include <limits>

#include "app/message_box.h"
#include "app/ui_strings.h"
#include "common/number_text.h"
#include "common/profile_store.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/stock_buttons.h"

namespace velmora::tool {
namespace {

constexpr const char* kSection = "MultiplyTag";

// The profile holds unsigned 32-bit values, so a negative number goes through a cast both ways: -5
// is stored as 4294967291 and read back as -5.
int ReadInt(const char* name, int defaultValue) {
    return static_cast<int32_t>(
        ReadRegDword(kToolCompany, kToolApplication, kSection, name, static_cast<uint32_t>(defaultValue)));
}

}  // namespace

CDlgMultiplyTag::CDlgMultiplyTag(wxWindow* parent, bool ascendingOnly)
    : wxDialog(parent, IDD_MULTIPLY_TAG, UiLabel("Multiply Tag")),
      m_ascendingOnly(ascendingOnly),
      m_mode(ReadInt("Flag", kSame) == kAscending ? kAscending : kSame),
      m_interval(ReadInt("Delta", 1)) {
    auto* grid = new wxFlexGridSizer(2, 8, 8);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_STATIC, UiLabel("Base Value:")), 0, wxALIGN_CENTER_VERTICAL);
    m_baseBox = new wxComboBox(this, IDC_MULTIPLY_BASE);
    grid->Add(m_baseBox, 1, wxEXPAND);
    // wxRB_GROUP starts the group that the next radio button joins, so selecting one clears the
    // other.
    m_same = new wxRadioButton(this, IDC_MULTIPLY_SAME, UiLabel("Same"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_ascending = new wxRadioButton(this, IDC_MULTIPLY_ASCENDING, UiLabel("Ascending"));
    grid->Add(m_same);
    grid->Add(m_ascending);
    m_intervalLabel = new wxStaticText(this, IDC_MULTIPLY_INTERVAL_LABEL, UiLabel("Interval:"));
    m_intervalText = new wxTextCtrl(this, IDC_MULTIPLY_INTERVAL, wxString::Format("%d", m_interval));
    grid->Add(m_intervalLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_intervalText, 1, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 12);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    LabelStockButtons(*this);
    SetSizerAndFit(sizer);
    m_same->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetMode(kSame); });
    m_ascending->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetMode(kAscending); });
    Bind(wxEVT_BUTTON, &CDlgMultiplyTag::OnOk, this, wxID_OK);
}

int CDlgMultiplyTag::ShowModal() {
    Prepare();
    return wxDialog::ShowModal();
}

void CDlgMultiplyTag::Prepare() {
    // Ascending only takes precedence: base values are then still offered, but they do not force
    // the mode to Same.
    if (m_ascendingOnly) {
        m_same->Hide();
        m_mode = kAscending;
    } else if (!m_baseValues.empty()) {
        m_ascending->Disable();
        m_intervalText->Disable();
        m_mode = kSame;
    }
    m_baseBox->Clear();
    for (const std::string& value : m_baseValues) m_baseBox->Append(wxString::FromUTF8(value));
    if (!m_baseValues.empty()) m_baseBox->SetSelection(0);
    // Runs after the mode has been settled above, so a remembered mode that is not allowed here
    // never reaches the controls.
    SetMode(m_mode);
    Layout();
    CentreOnParent();
}

void CDlgMultiplyTag::SetMode(Mode mode) {
    m_mode = mode;
    (mode == kAscending ? m_ascending : m_same)->SetValue(true);
    m_intervalLabel->Show(mode == kAscending);
    m_intervalText->Show(mode == kAscending);
    Layout();
}

bool CDlgMultiplyTag::TakeValues() {
    const std::optional<long long> interval = ParseInteger(m_intervalText->GetValue().utf8_string());
    // The text is parsed as long long and then bounded, so 3000000000 is refused instead of being
    // changed by the cast to int. The interval is read in both modes, even while its field is
    // hidden.
    if (!interval || *interval < std::numeric_limits<int>::min() || *interval > std::numeric_limits<int>::max()) {
        UiMessageBox(UiText(IDS_INTERVAL_NOT_NUMBER), GetTitle(), wxOK | wxICON_EXCLAMATION, this);
        return false;
    }
    m_interval = static_cast<int>(*interval);
    m_base = m_baseBox->GetValue().utf8_string();
    WriteRegDword(kToolCompany, kToolApplication, kSection, "Flag", static_cast<uint32_t>(m_mode));
    WriteRegDword(kToolCompany, kToolApplication, kSection, "Delta", static_cast<uint32_t>(m_interval));
    return true;
}

void CDlgMultiplyTag::OnOk(wxCommandEvent&) {
    if (TakeValues()) EndModal(wxID_OK);
}

}  // namespace velmora::tool
