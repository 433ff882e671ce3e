#pragma once
// Asks for the value to write to a monitored tag; the tag's name stands in
// the label. OK with an empty value is refused with a message.
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <string>

namespace velmora::tool {

class CDlgWriteValue : public wxDialog {
public:
    CDlgWriteValue(wxWindow* parent, const std::string& tagName);

    std::string Value() const { return m_value; }
    // What OK does: false (after the message) for an empty value.
    bool TakeValue();

private:
    void OnOk(wxCommandEvent& event);

    wxTextCtrl* m_text;
    std::string m_value;
};

}  // namespace velmora::tool
