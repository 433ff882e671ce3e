/*
 * Shows a tag's scaling numbers on a property page and reads them back as one checked set.
 * EditTagScaling puts the page in a sheet and runs it; OK calls TakeValues, which either accepts
 * all five fields or shows a message and changes nothing. The caller's values are written only
 * after the sheet has closed with OK, so Cancel leaves them as they were.
 */
#include "dialogs/tag_scaling_page.h"

#include <wx/bookctrl.h>
#include <wx/propdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "app/ui_strings.h"
#include "common/number_text.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/node_dialog_support.h"
#include "dialogs/stock_buttons.h"

namespace velmora::tool {
namespace {

wxTextCtrl* NumberEdit(wxWindow* parent, int id, double value) {
    return new wxTextCtrl(parent, id, Wx(FormatShortest(value)));
}

}  // namespace

CTagScalingPage::CTagScalingPage(wxWindow* parent, const CTagScaling& values)
    : wxPanel(parent, IDD_TAG_SCALING) {
    SetName("Conversion");
    // Tab order follows creation order: the offset is made first and is reached first, as it also
    // stands at the top.
    m_bias = NumberEdit(this, IDC_SCALING_BIAS, values.Bias);
    auto* raw = new wxStaticBoxSizer(wxVERTICAL, this, UiLabel("Raw Data"));
    auto* eng = new wxStaticBoxSizer(wxVERTICAL, this, UiLabel("Engineer Data"));
    // Controls inside a static box are made children of the box, not of the page, and so are their
    // labels below.
    m_minRaw = NumberEdit(raw->GetStaticBox(), IDC_SCALING_MIN_RAW, values.MinRawRange);
    m_maxRaw = NumberEdit(raw->GetStaticBox(), IDC_SCALING_MAX_RAW, values.MaxRawRange);
    m_minEng = NumberEdit(eng->GetStaticBox(), IDC_SCALING_MIN_ENG, values.MinEngRange);
    m_maxEng = NumberEdit(eng->GetStaticBox(), IDC_SCALING_MAX_ENG, values.MaxEngRange);
    auto* rawGrid = new wxFlexGridSizer(2, 8, 8);
    AddGridRow(rawGrid, raw->GetStaticBox(), UiLabel("Min:"), m_minRaw);
    AddGridRow(rawGrid, raw->GetStaticBox(), UiLabel("Max:"), m_maxRaw);
    raw->Add(rawGrid, 1, wxEXPAND | wxALL, 4);
    auto* engGrid = new wxFlexGridSizer(2, 8, 8);
    AddGridRow(engGrid, eng->GetStaticBox(), UiLabel("Min:"), m_minEng);
    AddGridRow(engGrid, eng->GetStaticBox(), UiLabel("Max:"), m_maxEng);
    eng->Add(engGrid, 1, wxEXPAND | wxALL, 4);
    auto* offset = new wxFlexGridSizer(2, 8, 8);
    AddGridRow(offset, this, UiLabel("Offset:"), m_bias);
    auto* ranges = new wxBoxSizer(wxHORIZONTAL);
    ranges->Add(raw, 1, wxEXPAND | wxRIGHT, 8);
    ranges->Add(eng, 1, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(offset, 0, wxEXPAND | wxALL, 12);
    sizer->Add(ranges, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(sizer);
}

// Numbers are gathered in a local copy and assigned in one step at the end. If the third field
// holds "abc", the first two are already read, yet the caller's values stay untouched.
bool CTagScalingPage::TakeValues(CTagScaling& values) {
    CTagScaling entered;
    const std::pair<wxTextCtrl*, double*> fields[] = {{m_bias, &entered.Bias},
                                                      {m_minRaw, &entered.MinRawRange},
                                                      {m_maxRaw, &entered.MaxRawRange},
                                                      {m_minEng, &entered.MinEngRange},
                                                      {m_maxEng, &entered.MaxEngRange}};
    // Reading stops at the first bad field, so the user gets one message and the focus lands in
    // that field.
    for (const auto& [field, value] : fields) {
        const std::optional<double> number = ReadDoubleField(this, *field);
        if (!number) return false;
        *value = *number;
    }
    // The range test needs the complete set, so it follows the loop; its refusal puts the focus in
    // the raw maximum.
    if (!RefuseUnusable(this, *m_maxRaw, !entered.HasEmptyRange(), IDS_EMPTY_SCALING_RANGE)) return false;
    values = entered;
    return true;
}

bool EditTagScaling(wxWindow* parent, CTagScaling& values) {
    wxPropertySheetDialog sheet(parent, wxID_ANY, UiText(IDS_TAG_PROCESS_SETTINGS));
    sheet.CreateButtons(wxOK | wxCANCEL);
    auto* page = new CTagScalingPage(sheet.GetBookCtrl(), values);
    sheet.GetBookCtrl()->AddPage(page, UiLabel("Conversion"), true);
    // The sheet's buttons are relabelled before LayoutDialog, so the layout works with their final
    // texts.
    LabelStockButtons(sheet);
    sheet.LayoutDialog();
    sheet.Bind(
        wxEVT_BUTTON,
        [&](wxCommandEvent&) {
            // This pass only checks, and its result is dropped. The event is not skipped, so the
            // default OK handling does not run and a refused entry keeps the sheet open.
            CTagScaling checked;
            if (page->TakeValues(checked)) sheet.EndModal(wxID_OK);
        },
        wxID_OK);
    // After OK the page still exists, because the sheet is a local, and its fields are read again,
    // this time into the caller's values.
    return sheet.ShowModal() == wxID_OK && page->TakeValues(values);
}

}  // namespace velmora::tool
