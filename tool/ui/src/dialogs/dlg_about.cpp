/*
 * Builds a fixed dialog entirely in its constructor: an icon beside a column of version, build
 * date and link, with an OK button below. It keeps no members, and the dialog, as parent of the
 * controls, destroys them.
 */
#include "dialogs/dlg_about.h"

#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "app/ui_strings.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/static_link.h"
#include "dialogs/stock_buttons.h"

namespace velmora::tool {

CDlgAbout::CDlgAbout(wxWindow* parent, IShellOpen& shell) : wxDialog(parent, IDD_ABOUT, UiLabel("About Velmora")) {
    auto* texts = new wxBoxSizer(wxVERTICAL);
    texts->Add(new wxStaticText(this, IDC_ABOUT_VERSION, UiLabel("Velmora, Version 1.0")), 0, wxBOTTOM, 4);
    // __DATE__ is the day this source file was compiled, so changes elsewhere do not move it.
    texts->Add(new wxStaticText(this, IDC_ABOUT_BUILD, wxString::Format(UiLabel("Build: %s(Unicode)"), __DATE__)), 0,
               wxBOTTOM, 4);
    texts->Add(new CStaticLink(this, "Tessaly", "https://www.tessaly.example", shell));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_STATIC, wxArtProvider::GetBitmap(wxART_EXECUTABLE_FILE, wxART_MESSAGE_BOX)),
             0, wxRIGHT, 12);
    row->Add(texts, 1);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row, 0, wxALL, 12);
    sizer->Add(CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxALL, 8);
    // The OK button exists from the line above on, and the fit below measures the final labels.
    LabelStockButtons(*this);
    SetSizerAndFit(sizer);
}

}  // namespace velmora::tool
