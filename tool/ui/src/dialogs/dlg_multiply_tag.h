#pragma once
// How one column is filled for several tags at once: a base value, and the
// same value for every tag or values ascending from it by an interval. The
// mode and interval last chosen are kept in the profile section "MultiplyTag".
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

namespace velmora::tool {

class CDlgMultiplyTag : public wxDialog {
public:
    enum Mode : int { kSame = 0, kAscending = 1 };

    // With ascendingOnly the values must ascend ("Same" is not offered).
    CDlgMultiplyTag(wxWindow* parent, bool ascendingOnly);

    // The proposed base values; with any, and not ascending only, every tag
    // gets the same value.
    void SetBaseValues(std::vector<std::string> values) { m_baseValues = std::move(values); }
    int ShowModal() override;
    // The controls as the dialog opens with the values set; ShowModal does it.
    void Prepare();

    std::string BaseValue() const { return m_base; }
    Mode GetMode() const { return m_mode; }
    int Interval() const { return m_interval; }
    // What OK does: takes the entered values and stores mode and interval in
    // the profile; false (after saying why) when the interval is no integer.
    bool TakeValues();

private:
    void SetMode(Mode mode);
    void OnOk(wxCommandEvent& event);

    const bool m_ascendingOnly;
    std::vector<std::string> m_baseValues;
    std::string m_base;
    Mode m_mode;
    int m_interval;
    wxComboBox* m_baseBox;
    wxRadioButton* m_same;
    wxRadioButton* m_ascending;
    wxStaticText* m_intervalLabel;
    wxTextCtrl* m_intervalText;
};

}  // namespace velmora::tool
