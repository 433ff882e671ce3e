#pragma once
// A drop-down list of bit numbers with a check box each. Clicking an item or
// pressing Space toggles it and keeps the list open; Escape closes the list
// only. The closed box shows the checked bit numbers in order, joined by the
// list separator.
#include <wx/checklst.h>
#include <wx/combo.h>

#include <cstdint>
#include <string>

namespace velmora::tool {

class CMaskBitCombo : public wxComboCtrl {
public:
    CMaskBitCombo(wxWindow* parent, int id);

    // Items "0" to count - 1, each checked when its bit is set in the mask.
    void Fill(int count, uint32_t mask);
    int GetCount() const { return m_count; }
    bool IsChecked(int item) const;
    // Sets an item's check, rebuilds the text and tells the parent.
    void SetChecked(int item, bool checked);
    // Bit i set when item i is checked.
    uint32_t GetMask() const;
    // The box itself takes the keyboard.
    void SetFocus() override;

    // The separator between bit numbers: the locale's list separator, trimmed,
    // and one blank.
    static std::string ListSeparator();

private:
    void RebuildText();

    wxCheckListBox* m_list = nullptr;
    int m_count = 0;
    uint32_t m_checks = 0;
};

}  // namespace velmora::tool
