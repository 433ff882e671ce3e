#pragma once
// The tag view's refresh interval in milliseconds, 250 to 10000.
#include <wx/dialog.h>
#include <wx/textctrl.h>

namespace velmora::tool {

class CDlgUpdateInterval : public wxDialog {
public:
    static constexpr int kMinInterval = 250;
    static constexpr int kMaxInterval = 10000;

    // The interval shown is the one given, brought into the range.
    CDlgUpdateInterval(wxWindow* parent, int interval);

    int Interval() const { return m_interval; }
    // What OK does: takes the entered interval; false (after saying why) when
    // it is not a whole number in the range.
    bool TakeValues();

private:
    void OnOk(wxCommandEvent& event);

    wxTextCtrl* m_text;
    int m_interval;
};

}  // namespace velmora::tool
