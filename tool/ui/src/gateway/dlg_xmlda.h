#pragma once
// "Web Server": the port the local runtime's web server listens on.
#include <wx/choice.h>
#include <wx/dialog.h>

namespace velmora::tool {

class CDlgXMLDa : public wxDialog {
public:
    // `selected`: the list position to preselect (0 "80", 1 "81", 2 "8080").
    CDlgXMLDa(wxWindow* parent, int selected);

    // The chosen list position after OK; -1 when none was chosen.
    int Selected() const { return m_selected; }
    // What OK does.
    void TakeValues() { m_selected = m_ports->GetSelection(); }

private:
    wxChoice* m_ports;
    int m_selected;
};

}  // namespace velmora::tool
