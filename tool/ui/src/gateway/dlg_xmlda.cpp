/*
 * Lets the user pick the web server port from a fixed list. The dialog works with list positions,
 * not port numbers: the caller passes one in and reads one back through Selected().
 */
#include "gateway/dlg_xmlda.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/ui_strings.h"
#include "common/web_port.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/stock_buttons.h"

namespace velmora::tool {

CDlgXMLDa::CDlgXMLDa(wxWindow* parent, int selected)
    : wxDialog(parent, IDD_WEB_SERVER, UiLabel("Web Server")), m_selected(selected) {
    constexpr int kChoices = 3;  // 80, 81 and 8080
    wxArrayString ports;
    // Filled in choice order, so a list position can be given to WebPortOfChoice to get its port.
    for (int choice = 0; choice < kChoices; ++choice) ports.Add(std::to_string(WebPortOfChoice(choice)));
    m_ports = new wxChoice(this, IDC_WEB_PORT_LIST, wxDefaultPosition, wxDefaultSize, ports);
    // A position outside the list, such as -1 or 3, leaves nothing selected, and OK then yields
    // -1.
    if (selected >= 0 && selected < static_cast<int>(m_ports->GetCount())) m_ports->SetSelection(selected);
    auto* fields = new wxBoxSizer(wxHORIZONTAL);
    fields->Add(new wxStaticText(this, wxID_STATIC, UiLabel("Port:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    fields->Add(m_ports, 1);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(fields, 0, wxEXPAND | wxALL, 12);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    LabelStockButtons(*this);
    SetSizerAndFit(sizer);
    // Takes the selection before closing; after Cancel, Selected() still returns the position
    // passed in.
    Bind(wxEVT_BUTTON,
         [this](wxCommandEvent&) {
             TakeValues();
             EndModal(wxID_OK);
         },
         wxID_OK);
}

}  // namespace velmora::tool
