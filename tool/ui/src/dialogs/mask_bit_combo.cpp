#include "dialogs/mask_bit_combo.h"

#include <algorithm>
#include <clocale>

namespace velmora::tool {
namespace {

constexpr int kMaxBits = 32;

// The drop-down part: a check list that toggles an item on a click anywhere
// on it or on Space, and reports each toggle to the combo.
class CMaskBitPopup : public wxCheckListBox, public wxComboPopup {
public:
    explicit CMaskBitPopup(CMaskBitCombo& combo) : m_combo(combo) {}

    bool Create(wxWindow* parent) override {
        if (!wxCheckListBox::Create(parent, wxID_ANY)) return false;
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
            const int item = HitTest(event.GetPosition());
            if (item != wxNOT_FOUND) Toggle(item);
        });
        Bind(wxEVT_LEFT_UP, [](wxMouseEvent&) {});
        Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent& event) { Report(event.GetInt()); });
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
            if (event.GetKeyCode() == WXK_SPACE && GetSelection() != wxNOT_FOUND) {
                Toggle(GetSelection());
            } else {
                event.Skip();
            }
        });
        return true;
    }
    wxWindow* GetControl() override { return this; }
    wxString GetStringValue() const override { return m_combo.GetValue(); }

private:
    void Toggle(int item) {
        Check(static_cast<unsigned>(item), !IsChecked(static_cast<unsigned>(item)));
        Report(item);
    }
    void Report(int item) { m_combo.SetChecked(item, IsChecked(static_cast<unsigned>(item))); }

    CMaskBitCombo& m_combo;
};

}  // namespace

CMaskBitCombo::CMaskBitCombo(wxWindow* parent, int id)
    : wxComboCtrl(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, wxCB_READONLY) {
    auto* popup = new CMaskBitPopup(*this);
    SetPopupControl(popup);
    m_list = popup;
    // Escape closes the open list and nothing more: the dialog under it stays.
    const auto closeOnEscape = [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && IsPopupShown())
            Dismiss();
        else
            event.Skip();
    };
    Bind(wxEVT_CHAR_HOOK, closeOnEscape);
    popup->Bind(wxEVT_CHAR_HOOK, closeOnEscape);
}

void CMaskBitCombo::Fill(int count, uint32_t mask) {
    m_count = std::clamp(count, 0, kMaxBits);
    m_checks = m_count == kMaxBits ? mask : mask & ((1u << m_count) - 1u);
    m_list->Clear();
    for (int bit = 0; bit < m_count; ++bit) {
        m_list->Append(wxString::Format("%d", bit));
        m_list->Check(static_cast<unsigned>(bit), IsChecked(bit));
    }
    RebuildText();
}

void CMaskBitCombo::SetFocus() {
    // There is no text part to hand the keyboard to: the box takes it itself,
    // which the toolkit allows only to a box that says it can.
    SetCanFocus(true);
    wxControl::SetFocus();
}

bool CMaskBitCombo::IsChecked(int item) const { return item >= 0 && item < m_count && (m_checks >> item) & 1u; }

void CMaskBitCombo::SetChecked(int item, bool checked) {
    if (item < 0 || item >= m_count) return;
    const uint32_t bit = 1u << item;
    m_checks = checked ? m_checks | bit : m_checks & ~bit;
    if (m_list->IsChecked(static_cast<unsigned>(item)) != checked) m_list->Check(static_cast<unsigned>(item), checked);
    RebuildText();
    wxCommandEvent changed(wxEVT_COMBOBOX, GetId());
    changed.SetEventObject(this);
    changed.SetInt(item);
    ProcessWindowEvent(changed);
}

uint32_t CMaskBitCombo::GetMask() const { return m_checks; }

std::string CMaskBitCombo::ListSeparator() {
    // Locales that write a decimal comma separate lists by ";".
    const std::lconv* conventions = std::localeconv();
    const bool decimalComma = conventions && conventions->decimal_point && conventions->decimal_point[0] == ',';
    return decimalComma ? "; " : ", ";
}

void CMaskBitCombo::RebuildText() {
    std::string text;
    for (int bit = 0; bit < m_count; ++bit) {
        if (!IsChecked(bit)) continue;
        if (!text.empty()) text += ListSeparator();
        text += std::to_string(bit);
    }
    SetText(wxString::FromUTF8(text));
}

}  // namespace velmora::tool
