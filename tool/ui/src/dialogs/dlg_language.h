#pragma once
// Chooses the interface language among those whose catalogs are present.
// OK with another language selects and stores it and ends with wxID_OK; the
// same language, or "Default" while English is in use, ends as Cancel.
#include <wx/choice.h>
#include <wx/dialog.h>

namespace velmora::tool {

class CDlgLanguage : public wxDialog {
public:
    explicit CDlgLanguage(wxWindow* parent);

    // What OK and "Default" do: the code the dialog ends with.
    int Accept();
    int AcceptDefault();
    wxChoice& List() { return *m_list; }

private:
    int Choose(uint16_t langId);

    wxChoice* m_list;
};

}  // namespace velmora::tool
