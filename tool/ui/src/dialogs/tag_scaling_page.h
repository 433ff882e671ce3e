#pragma once
// The scaling values of a tag: offset, raw range and engineering range, on a
// page of the "Tag Process Settings" sheet.
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "common/tag_scaling.h"

namespace velmora::tool {

class CTagScalingPage : public wxPanel {
public:
    CTagScalingPage(wxWindow* parent, const CTagScaling& values);

    // The five numbers as entered; false (after saying why) when one is not a number.
    bool TakeValues(CTagScaling& values);

private:
    wxTextCtrl* m_bias;
    wxTextCtrl* m_minRaw;
    wxTextCtrl* m_maxRaw;
    wxTextCtrl* m_minEng;
    wxTextCtrl* m_maxEng;
};

// Shows the sheet with the page; the values change only when it ends with OK.
bool EditTagScaling(wxWindow* parent, CTagScaling& values);

}  // namespace velmora::tool
