/*
 * Builds the sheet with its four pages inside the book and wires the Apply button to the Ethernet
 * page alone. That page switches the button through a callback handed to it at construction.
 */
#include "gateway/option_prop_sheet.h"

#include <wx/bookctrl.h>
#include <wx/button.h>

#include "dialogs/stock_buttons.h"
#include "dialogs/text_widths.h"

namespace velmora::tool {

COptionPropSheet::COptionPropSheet(wxWindow* parent, CGatewayLinks& links, int userNumber, const wxString& caption)
    : wxPropertySheetDialog(parent, wxID_ANY, caption) {
    CreateButtons(wxOK | wxCANCEL | wxAPPLY);
    wxBookCtrlBase* book = GetBookCtrl();
    // The button is looked up by id at each call, and a sheet without one is tolerated.
    const auto enableApply = [this](bool on) {
        if (wxWindow* apply = FindWindow(wxID_APPLY)) apply->Enable(on);
    };
    m_ethernet = new CPageEthernet(book, links, enableApply);
    m_time = new CPageSystemTime(book, links);
    m_firmware = new CPageFirmware(book, links);
    m_system = new CSystemPage(book, links, userNumber);
    book->AddPage(m_ethernet, CPageEthernet::Caption(), true);
    book->AddPage(m_time, CPageSystemTime::Caption());
    book->AddPage(m_firmware, CPageFirmware::Caption());
    book->AddPage(m_system, CSystemPage::Caption());
    // Nothing is edited yet, so Apply starts out disabled.
    enableApply(false);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_ethernet->Apply(); }, wxID_APPLY);
    WidenForTabs(*book);
    LabelStockButtons(*this);
    LayoutDialog();
    WidenForCaption(*this);
}

}  // namespace velmora::tool
