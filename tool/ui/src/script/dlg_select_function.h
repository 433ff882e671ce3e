#pragma once
// The function picker: the catalogue's functions, filtered by the text of the
// type box, sorted by name; a click shows a function's parameters and OK gives
// the call text to insert.
#include <string>

#include "script/dlg_resize_base.h"

class wxComboBox;
class wxListCtrl;
class wxListEvent;

namespace velmora::tool {

class CDlgJavaScript;
class CFunctionCatalogue;

class CDlgSelFunction : public CDlgReSizeBase {
public:
    explicit CDlgSelFunction(CDlgJavaScript& editor);

    // After OK: the function's name and "();\r\n"; empty otherwise.
    const std::string& Result() const { return m_result; }
    // What OK does: false without a selected row.
    bool TakeValues();
    // Refills the function list for the type box's text.
    void Filter();
    // Sorts by name in the direction of the process-wide flag, then flips it.
    void SortByName();
    // Fills the parameter list for the function of a row.
    void ShowParameters(long row);
    // Sort direction of the next sort: 0 ascending, 1 descending.
    static int& SortFlag();

private:
    void Fill(const std::string& filter);
    void OnOk(wxCommandEvent& event);
    void OnColumnClick(wxListEvent& event);

    const CFunctionCatalogue& m_catalogue;
    std::string m_result;
    wxComboBox* m_types;
    wxListCtrl* m_list;
    wxListCtrl* m_params;
};

}  // namespace velmora::tool
